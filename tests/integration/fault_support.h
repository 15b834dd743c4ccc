// What the whole-game fault runs share: the staged game folder and a copy of it,
// the program's start-up and one pass of its frame loop, driven by the test.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "match/match.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "tests/support/temp_dir.h"

namespace fault_support {

namespace fs = std::filesystem;

inline fs::path StageDir() {
  const char* dir = std::getenv("QUILLBY_STAGE_DIR");
  return dir ? dir : "";
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CR LF lines of a settings file, the empty last one included.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// A copy of the staged game folder, with the shipped settings, to run the game in.
class GameFolder {
 public:
  GameFolder() {
    fs::copy(StageDir() / "dat", dir_.Path("dat"), fs::copy_options::recursive);
    fs::create_directories(dir_.Path("setting"));
    fs::copy_file(StageDir() / "setting/myset.dat", dir_.Path("setting/myset.dat"));
  }
  std::string Path(const std::string& name = "") const { return dir_.Path(name); }

 private:
  TempDir dir_;
};

// The program's start as WinMain runs it, up to the logo, with no visible window.
inline void StartGame() {
  platform_testing::SetHeadless(true);
  InitSystem();
  LoadAssets();
  ResetPlayState();
  AdvanceStage();
  InitCpuPresets();
  CurrentScene = TitleScene;
}

// One pass of the frame loop, as the game runs it but without the wait for the
// frame's end; false once the loop would end.
inline bool Pass() { return RunFramePass(); }

}  // namespace fault_support
