// Sound files made for the tests: PCM WAVs of given samples, Ogg Vorbis files
// encoded with libvorbisenc, and chained Oggs of many links.
#pragma once
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace sound_fixtures {

using Bytes = std::vector<uint8_t>;
constexpr int kRate = 44100;  // the mixer's rate

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct WavShape {
  int channels = 2;
  uint32_t rate = kRate;
  int bits = 16;
  uint32_t frames = 1000;
};

// A PCM WAV whose every sample is value(channel) (8-bit files take it unsigned).
inline Bytes MakeWav(const WavShape& w, const std::function<int(int channel)>& value) {
  uint32_t blockAlign = uint32_t(w.channels * w.bits / 8);
  uint32_t dataBytes = w.frames * blockAlign;
  Bytes b = {'R', 'I', 'F', 'F'};
  Put32(b, 36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, uint32_t(w.channels));
  Put32(b, w.rate);
  Put32(b, w.rate * blockAlign);
  Put16(b, blockAlign);
  Put16(b, uint32_t(w.bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, dataBytes);
  for (uint32_t f = 0; f < w.frames; ++f)
    for (int c = 0; c < w.channels; ++c) {
      if (w.bits == 8) b.push_back(uint8_t(value(c)));
      else Put16(b, uint32_t(value(c)) & 0xFFFF);
    }
  return b;
}

inline Bytes MakeWav(const WavShape& w) {
  return MakeWav(w, [](int) { return 100; });
}

inline void AppendPage(Bytes& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// An Ogg Vorbis file of a quiet tone, made with libvorbisenc.
inline Bytes MakeOgg(int channels, int rate, long frames, int serial = 1234) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, 0.4f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  Bytes out;
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  // Noise over the tone, so the file has many pages to spoil.
  std::mt19937 random(11);
  const long kChunk = 1024;
  for (long done = 0;; done += kChunk) {
    long n = std::max(0L, std::min(kChunk, frames - done));  // 0 tells the encoder to finish
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buf[c][i] = 0.25f * std::sin(0.05f * float(done + i)) + float(random() % 1000) / 4000.0f;
    }
    vorbis_analysis_wrote(&vd, int(n));
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) AppendPage(out, page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// Where each Ogg page starts in a file.
inline std::vector<size_t> OggPageStarts(const Bytes& b) {
  std::vector<size_t> starts;
  for (size_t at = 0; at + 27 <= b.size();) {
    size_t segments = b[at + 26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    starts.push_back(at);
    at += 27 + segments + body;
  }
  return starts;
}

// The same stream chained n times over, each link under its own serial number.
inline Bytes Chain(const Bytes& link, int n) {
  Bytes out;
  for (int k = 0; k < n; ++k) {
    Bytes copy = link;
    for (size_t at : OggPageStarts(copy)) {
      const size_t headerLen = 27 + copy[at + 26];
      size_t body = 0;
      for (size_t i = 0; i < copy[at + 26]; ++i) body += copy[at + 27 + i];
      const uint32_t serial = 5000 + uint32_t(k);
      for (int i = 0; i < 4; ++i) copy[at + 14 + size_t(i)] = uint8_t(serial >> (8 * i));
      ogg_page page{&copy[at], long(headerLen), &copy[at + headerLen], long(body)};
      ogg_page_checksum_set(&page);
    }
    out.insert(out.end(), copy.begin(), copy.end());
  }
  return out;
}

}  // namespace sound_fixtures
