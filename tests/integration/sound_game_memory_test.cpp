// The staged game as a process, headless: with a chained Ogg of thousands of
// links in every music slot its resident memory at the title stays near the
// shipped game's, as each such file is refused at load and nothing of it stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/integration/fault_support.h"
#include "tests/integration/sound_fixtures.h"

namespace {

using fault_support::GameFolder;
using fault_support::StageDir;

constexpr int kLinks = 2000;
// Past the logo and into the title, with a wide margin for a busy machine.
constexpr auto kToTheTitle = std::chrono::seconds(8);
// Generous: the fault this guards against took hundreds of MB.
constexpr long kBoundKb = 16 * 1024;

long StatusKb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

struct Memory {
  long rssKb = -1;   // at the title
  long peakKb = -1;  // up to it
};

// Runs the staged program in folder, headless and silent, and reads its memory at the title.
Memory GameMemory(const std::string& folder) {
  const std::string program = (StageDir() / "quillby").string();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Memory m;
  if (pid < 0) return m;
  std::this_thread::sleep_for(kToTheTitle);
  m.rssKb = StatusKb(pid, "VmRSS:");
  m.peakKb = StatusKb(pid, "VmHWM:");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return m;
}

TEST(SoundGameMemoryTest, ManyLinkMusicInEverySlotTakesNoMoreThanTheShippedGame) {
  ASSERT_TRUE(std::filesystem::exists(StageDir() / "quillby")) << "no staged game in " << StageDir();
  GameFolder shipped, linked;
  const sound_fixtures::Bytes chained = sound_fixtures::Chain(sound_fixtures::MakeOgg(1, 8000, 100), kLinks);
  for (const char* slot : {"menu", "stage", "credit", "starteff"})
    std::ofstream(linked.Path(std::string("dat/bgm/") + slot + ".ogg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(chained.data()), long(chained.size()));

  const Memory reference = GameMemory(shipped.Path());
  const Memory many = GameMemory(linked.Path());
  ASSERT_GT(reference.rssKb, 0) << "the shipped game did not run";
  ASSERT_GT(many.rssKb, 0) << "the game with many-link music did not run";
  EXPECT_LE(many.rssKb, reference.rssKb + kBoundKb);
  EXPECT_LE(many.peakKb, reference.peakKb + kBoundKb);
}

}  // namespace
