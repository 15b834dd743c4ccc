// The synthesiser's file writers (WAV by hand, Ogg Vorbis through libvorbisenc)
// and the thread runner the generators share.
#include "tools/datagen/synth_io.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tools/datagen/synth.h"

namespace synth {
namespace {

// Turns interleaved 16-bit samples into WAV or Ogg Vorbis files, and runs jobs on threads.
// WriteWav builds the whole file in memory and writes it once. WriteOgg streams instead: frames go
// to the encoder in chunks, finished blocks become packets, packets fill pages, and pages go to
// the file. Both write through File, which throws on a failed open, write or close. RunInParallel
// is independent of the writers.
constexpr int kOggSerial = 0x51756c6c;  // fixed, so every run writes the same bytes
constexpr int kVorbisChunkFrames = 4096;

struct File {
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {
    if (!f) throw std::runtime_error("cannot write " + path);
  }
  ~File() {
    // Reached with an open handle only when an exception cut the writing short, so the result of
    // fclose is ignored here.
    if (f) std::fclose(f);
  }
  void Write(const void* data, size_t size) {
    if (std::fwrite(data, 1, size, f) != size) throw std::runtime_error("short write");
  }
  void Close() {
    FILE* g = f;
    // Cleared before fclose so that the destructor does not close the handle a second time if this
    // throws.
    f = nullptr;
    // Buffered bytes may reach the disk only now, so a full disk can first show up here.
    if (std::fclose(g) != 0) throw std::runtime_error("cannot finish a file");
  }
  FILE* f;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The 44-byte canonical header of a PCM WAVE file.
std::vector<uint8_t> WavHeader(uint32_t dataBytes, int channels) {
  std::vector<uint8_t> h;
  PutTag(h, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36 plus
  // the data.
  PutU32(h, 36 + dataBytes);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  PutU32(h, 16);
  PutU16(h, 1);  // PCM
  PutU16(h, static_cast<uint16_t>(channels));
  PutU32(h, kSampleRate);
  // Bytes per second, then bytes per frame: stereo gives 176400 and 4.
  PutU32(h, kSampleRate * channels * 2);
  PutU16(h, static_cast<uint16_t>(channels * 2));
  PutU16(h, 16);
  PutTag(h, "data");
  PutU32(h, dataBytes);
  return h;
}

void WritePages(ogg_stream_state& os, File& file, bool flush) {
  ogg_page page;
  // Pageout hands over a page only when enough data has gathered; flush forces out a partly filled
  // one.
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    file.Write(page.header, page.header_len);
    file.Write(page.body, page.body_len);
  }
}

// Feeds the encoder's finished blocks into the Ogg stream and out to the file.
void DrainBlocks(vorbis_dsp_state& vd, vorbis_block& vb, ogg_stream_state& os, File& file) {
  ogg_packet packet;
  while (vorbis_analysis_blockout(&vd, &vb) == 1) {
    // No packet is taken here because the bitrate calls below deliver it.
    vorbis_analysis(&vb, nullptr);
    vorbis_bitrate_addblock(&vb);
    while (vorbis_bitrate_flushpacket(&vd, &packet)) {
      ogg_stream_packetin(&os, &packet);
      WritePages(os, file, false);
    }
  }
}

void SubmitFrames(vorbis_dsp_state& vd, const int16_t* samples, int frames) {
  float** buffer = vorbis_analysis_buffer(&vd, frames);
  for (int i = 0; i < frames; ++i) {
    buffer[0][i] = samples[2 * i] / 32768.0f;
    buffer[1][i] = samples[2 * i + 1] / 32768.0f;
  }
  // The count must be above zero: libvorbis reads zero as the end of the stream. The caller's loop
  // never passes an empty chunk.
  vorbis_analysis_wrote(&vd, frames);
}

}  // namespace

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> bytes = WavHeader(dataBytes, channels);
  for (int16_t s : samples) PutU16(bytes, static_cast<uint16_t>(s));
  File file(path);
  file.Write(bytes.data(), bytes.size());
  file.Close();
}

void WriteOgg(const std::string& path, const std::vector<int16_t>& stereo, float quality,
              const std::string& title) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kSampleRate, quality) != 0)
    throw std::runtime_error("vorbis encoder refused its settings");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
  vorbis_comment_add_tag(&vc, "ARTIST", "Quillby");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, kOggSerial);

  File file(path);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  // Vorbis requires these three headers in this order before any audio packet.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  WritePages(os, file, true);  // audio starts on a fresh page, as decoders expect

  const long frames = static_cast<long>(stereo.size() / 2);
  for (long at = 0; at < frames; at += kVorbisChunkFrames) {
    // 10000 frames go in as 4096, 4096 and 1808.
    int n = static_cast<int>(std::min<long>(kVorbisChunkFrames, frames - at));
    SubmitFrames(vd, stereo.data() + 2 * at, n);
    DrainBlocks(vd, vb, os, file);
  }
  // Marks the end of input, so the encoder releases the blocks it still holds; the drain and flush
  // that follow carry them to the file.
  vorbis_analysis_wrote(&vd, 0);
  DrainBlocks(vd, vb, os, file);
  WritePages(os, file, true);

  // Torn down in reverse: the block and the encoder state refer to vi, so vi goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  file.Close();
}

void MakeFolders(const std::string& path) { std::filesystem::create_directories(path); }

void RunInParallel(const std::vector<std::function<void()>>& jobs) {
  std::exception_ptr failure;
  std::mutex guard;
  std::vector<std::thread> threads;
  for (const auto& job : jobs) {
    // Capturing the job by reference is sound because every thread is joined before the function
    // returns.
    threads.emplace_back([&job, &failure, &guard] {
      try {
        job();
      } catch (...) {
        // An exception leaving a thread would end the program, so it is stored instead; later
        // failures are dropped.
        std::lock_guard<std::mutex> lock(guard);
        if (!failure) failure = std::current_exception();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace synth
