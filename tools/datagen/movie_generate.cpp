// Writes the game's three movies (the logo and the two endings) as ASF files
// with wmv2 pictures and wmav2 sound under dat/movie/.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/datagen/datagen.h"
#include "tools/datagen/movie_encoder.h"
#include "tools/datagen/synth_io.h"
#include "tools/datagen/synth_movie.h"
#include "tools/datagen/synth_music.h"

namespace {

struct Movie {
  const char* file;
  int frames;
  void (*paint)(cairo_t*, int);
  synth::Stereo (*score)();
};

const Movie kMovies[] = {
    {"logo.wmv", movie::kLogoFrames, movie::PaintLogo, synth::LogoJingle},
    {"ending.wmv", movie::kEndingFrames, movie::PaintEnding, synth::EndingTheme},
    {"trueending.wmv", movie::kTrueEndingFrames, movie::PaintTrueEnding, synth::TrueEndingTheme},
};

// The score cut or padded with silence to the picture's exact length.
std::vector<int16_t> SoundTrack(const Movie& m) {
  std::vector<int16_t> pcm = synth::ToPcm16(m.score(), 2);
  const size_t frames = static_cast<size_t>(m.frames) * synth::kSampleRate / movie::kFps;
  pcm.resize(frames * 2, 0);
  return pcm;
}

void WriteMovie(const std::string& folder, const Movie& m) {
  MovieSpec spec;
  spec.width = movie::kWidth;
  spec.height = movie::kHeight;
  spec.fps = movie::kFps;
  spec.frameCount = m.frames;
  spec.audioRate = synth::kSampleRate;
  spec.audioChannels = 2;
  const std::string path = folder + "/" + m.file;
  if (!EncodeMovie(path, spec, movie::FramePainter(m.paint), SoundTrack(m)))
    throw std::runtime_error("could not encode " + path);
}

}  // namespace

void GenerateMovies(const std::string& datDir) {
  const std::string folder = datDir + "/movie";
  synth::MakeFolders(folder);
  std::vector<std::function<void()>> jobs;
  for (const Movie& m : kMovies) jobs.push_back([&folder, &m] { WriteMovie(folder, m); });
  synth::RunInParallel(jobs);
}
