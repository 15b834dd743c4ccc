// The settings file survives what a real machine does to a write: a full disk,
// a read-only folder, the writer killed at any moment, and two copies of the game
// writing at once. Each case runs in forked children, so their private mounts and
// limits end with them.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/support/game_test.h"
#include "tests/support/temp_dir.h"

namespace {

// Exit codes of a case's child.
constexpr int kChildPassed = 0;
constexpr int kChildOldFileChanged = 1;
constexpr int kChildTempLeft = 2;
constexpr int kChildSetUpFailed = 3;
constexpr int kChildCannotMount = 77;  // this machine refuses private mounts

constexpr int kKills = 1000;
constexpr int kTwoWriterRounds = 300;
constexpr int kLongestKillDelayUs = 3000;  // a few writes' worth, so kills land all over them

void SetValues(int32_t winPoints, int32_t button) {
  WinPoints = winPoints;
  MusicOn = SoundOn = WindowMode = 1;
  for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = button + a;
}
void SetOldValues() { SetValues(10, 0); }
void SetNewValues() { SetValues(15, 8); }

std::string ReadFile(const std::string& path) {
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, got);
    std::fclose(f);
  }
  return out;
}

// The writer's temporaries in the settings folder ("myset.dat.tmp-" and a random name).
int Temporaries(const TempDir& dir) {
  int count = 0;
  for (const std::string& name : dir.List("setting")) count += name.rfind("myset.dat.tmp", 0) == 0;
  return count;
}

// Runs body in a child process and gives its exit code (-1 if it died).
int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A mount namespace of the child's own, so nothing it mounts is seen outside.
bool PrivateMounts() {
  return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class SettingsDurabilityTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    folder_ = dir_.Path("setting");
    path_ = folder_ + "/myset.dat";
    SettingsPath = path_.c_str();
    dir_.Write("setting/keep", "");
    SetNewValues();
    WriteSettings();
    newBytes_ = ReadFile(path_);
    SetOldValues();
    WriteSettings();
    oldBytes_ = ReadFile(path_);
  }

  // After a write that could not finish: the old file byte for byte, no temporary.
  int CheckOldFileKept() const {
    if (ReadFile(path_) != oldBytes_) return kChildOldFileChanged;
    if (Temporaries(dir_) != 0) return kChildTempLeft;
    return kChildPassed;
  }

  TempDir dir_;
  std::string folder_, path_, oldBytes_, newBytes_;
};

// Fills the folder's file system to the last byte.
bool FillDisk(const std::string& folder) {
  std::FILE* f = std::fopen((folder + "/filler").c_str(), "wb");
  if (!f) return false;
  std::vector<char> block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  for (size_t n = 512; n > 0; n /= 2)  // the last part-block
    while (std::fwrite(block.data(), 1, n, f) == n && std::fflush(f) == 0) {
    }
  std::fclose(f);
  return true;
}

TEST_F(SettingsDurabilityTest, AWriteThatCannotFinishLeavesTheOldFileByteForByte) {
  struct Case {
    const char* name;
    std::function<int()> prepare;  // in the child: the fault, or a child exit code
  };
  const std::string folder = folder_, path = path_, old = oldBytes_;
  const std::vector<Case> cases = {
      {"a full disk: a tiny private tmpfs",
       [&] {
         if (!PrivateMounts() || mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
           return kChildCannotMount;
         std::FILE* f = std::fopen(path.c_str(), "wb");
         if (!f || std::fwrite(old.data(), 1, old.size(), f) != old.size() || std::fclose(f) != 0)
           return kChildSetUpFailed;
         return FillDisk(folder) ? kChildPassed : kChildSetUpFailed;
       }},
      {"a full disk: a file size limit of 16 bytes",
       [] {
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{16, 16};
         return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? kChildPassed : kChildSetUpFailed;
       }},
      {"a read-only folder: a read-only bind mount",
       [&] {
         if (!PrivateMounts() || mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
             mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
           return kChildCannotMount;
         return kChildPassed;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = InChild([&] {
      int prepared = c.prepare();
      if (prepared != kChildPassed) return prepared;
      SetNewValues();
      WriteSettings();
      return CheckOldFileKept();
    });
    if (result == kChildCannotMount) {
      std::printf("[ SKIPPED  ] %s: this machine refuses private mounts\n", c.name);
      continue;
    }
    EXPECT_NE(result, kChildSetUpFailed);
    EXPECT_NE(result, kChildOldFileChanged) << "the old file was changed";
    EXPECT_NE(result, kChildTempLeft) << "a temporary file was left behind";
    EXPECT_EQ(result, kChildPassed);
    EXPECT_EQ(ReadFile(path_), oldBytes_);
  }
}

// A child writes the old and the new settings by turns as fast as it can and
// is killed at a random moment; the file is always one of the two, whole.
TEST_F(SettingsDurabilityTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delay(0, kLongestKillDelayUs);
  int endedOld = 0, endedNew = 0, killedMidWrite = 0;
  for (int k = 0; k < kKills; ++k) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      for (;;) {
        SetNewValues();
        WriteSettings();
        SetOldValues();
        WriteSettings();
      }
    }
    usleep(static_cast<useconds_t>(delay(rng)));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string now = ReadFile(path_);
    if (now == oldBytes_) {
      ++endedOld;
    } else if (now == newBytes_) {
      ++endedNew;
    } else {
      ADD_FAILURE() << "kill " << k << " left " << now.size() << " bytes that are neither file";
      break;
    }
    killedMidWrite = Temporaries(dir_);  // each kill inside a write leaves its own
  }
  std::printf("%d kills: %d left the old file, %d the new, %d killed a write in progress\n", kKills,
              endedOld, endedNew, killedMidWrite);
  EXPECT_GT(killedMidWrite, 0) << "no kill landed inside a write";
  // A later write is not stopped by the temporaries that kills left, and adds none.
  SetNewValues();
  WriteSettings();
  EXPECT_EQ(ReadFile(path_), newBytes_);
  EXPECT_EQ(Temporaries(dir_), killedMidWrite);
}

// Two copies of the game in one folder, closing at once, over and over: each
// writes its own settings as fast as it can while the file is read, and both are
// killed at random moments. The file is always exactly one writer's whole file.
TEST_F(SettingsDurabilityTest, TwoWritersAtOnceAlwaysLeaveOneWritersWholeFile) {
  std::mt19937 rng(20240612);
  std::uniform_int_distribution<int> delay(0, kLongestKillDelayUs);
  auto writer = [](bool old) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      old ? SetOldValues() : SetNewValues();
      for (;;) WriteSettings();
    }
    return pid;
  };
  int reads = 0, endedOld = 0, endedNew = 0;
  for (int round = 0; round < kTwoWriterRounds; ++round) {
    pid_t a = writer(true), b = writer(false);
    for (int look = 0; look < 3; ++look) {
      usleep(static_cast<useconds_t>(delay(rng)));
      const std::string now = ReadFile(path_);
      ++reads;
      if (now != oldBytes_ && now != newBytes_) {
        ADD_FAILURE() << "round " << round << ": a reader saw " << now.size() << " bytes that are neither file";
        round = kTwoWriterRounds;
        break;
      }
    }
    if (rng() % 2) std::swap(a, b);
    kill(a, SIGKILL);
    usleep(static_cast<useconds_t>(delay(rng) / 4));
    kill(b, SIGKILL);
    waitpid(a, nullptr, 0);
    waitpid(b, nullptr, 0);
    const std::string now = ReadFile(path_);
    endedOld += now == oldBytes_;
    endedNew += now == newBytes_;
    if (now != oldBytes_ && now != newBytes_) {
      ADD_FAILURE() << "round " << round << ": the kills left " << now.size() << " bytes that are neither file";
      break;
    }
  }
  std::printf("%d rounds, %d reads while both wrote: %d ended on one writer's file, %d on the other's\n",
              kTwoWriterRounds, reads, endedOld, endedNew);
  EXPECT_GT(endedOld, 0);
  EXPECT_GT(endedNew, 0);
}

}  // namespace
