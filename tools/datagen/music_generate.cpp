// Writes the game's four music tracks as Ogg Vorbis files under dat/bgm/.
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/datagen.h"
#include "tools/datagen/synth_io.h"
#include "tools/datagen/synth_music.h"

namespace {

// Vorbis quality: small files, and the synthesiser's clean tones survive it.
constexpr float kMusicQuality = 0.35f;

struct Track {
  const char* file;
  const char* title;
  synth::Stereo (*compose)();
};

const Track kTracks[] = {
    {"menu.ogg", "Quillby Menu", synth::MenuTheme},
    {"stage.ogg", "Quillby Stage", synth::StageTheme},
    {"credit.ogg", "Quillby Credits", synth::CreditTheme},
    {"starteff.ogg", "Quillby Match Start", synth::StartEffect},
};

}  // namespace

void GenerateMusic(const std::string& datDir) {
  const std::string folder = datDir + "/bgm";
  synth::MakeFolders(folder);
  std::vector<std::function<void()>> jobs;
  for (const Track& track : kTracks)
    jobs.push_back([&folder, &track] {
      synth::WriteOgg(folder + "/" + track.file, synth::ToPcm16(track.compose(), 2), kMusicQuality,
                      track.title);
    });
  synth::RunInParallel(jobs);
}
