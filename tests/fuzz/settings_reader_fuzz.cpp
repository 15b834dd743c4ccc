// The settings reader on arbitrary bytes: it must never read or write out of
// bounds, keep every flag 0 or 1, and what it read must survive a write and a
// second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

struct Snapshot {
  int32_t winPoints;
  uint8_t music, sound, window;
  int32_t pad1[kPadActionCount], pad2[kPadActionCount];
};

Snapshot Take() {
  Snapshot s{WinPoints, MusicOn, SoundOn, WindowMode, {}, {}};
  std::memcpy(s.pad1, Pad1Buttons, sizeof s.pad1);
  std::memcpy(s.pad2, Pad2Buttons, sizeof s.pad2);
  return s;
}

bool Same(const Snapshot& a, const Snapshot& b) {
  return a.winPoints == b.winPoints && a.music == b.music && a.sound == b.sound && a.window == b.window &&
         std::memcmp(a.pad1, b.pad1, sizeof a.pad1) == 0 && std::memcmp(a.pad2, b.pad2, sizeof a.pad2) == 0;
}

void ClearSettings() {
  WinPoints = 0;
  MusicOn = SoundOn = WindowMode = 0;
  std::memset(Pad1Buttons, 0, sizeof Pad1Buttons);
  std::memset(Pad2Buttons, 0, sizeof Pad2Buttons);
}

const FuzzFile& InputFile() {
  static const FuzzFile file("myset.dat");
  return file;
}

const FuzzFile& RoundTripFile() {
  static const FuzzFile file("roundtrip.dat");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteFuzzFile(InputFile().path(), data, size)) return 0;
  ClearSettings();
  SettingsPath = InputFile().c_str();
  ReadSettings();
  const Snapshot read = Take();
  if (read.music > 1 || read.sound > 1 || read.window > 1) std::abort();

  SettingsPath = RoundTripFile().c_str();
  WriteSettings();
  ClearSettings();
  ReadSettings();
  if (!Same(read, Take())) std::abort();
  return 0;
}
