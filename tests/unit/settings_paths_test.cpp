// The settings file among what others may place in its folder: links, FIFOs,
// folders, devices and sockets at the file's own name or at its temporary's,
// a settings file kept behind a link, its mode and owner, and a folder the
// player may not write. Each case runs in a forked child under an alarm, so a
// read or a write that blocks shows as a hang instead of stopping the suite.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/support/game_test.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kHangSeconds = 20;  // a child still reading or writing after this has hung
constexpr int kChildHung = -2;
constexpr int kChildReadWrong = 1;
constexpr int kChildCannotDrop = 77;  // the user id of nobody could not be taken
constexpr uid_t kNobody = 65534;

const std::string kOutsideBytes = "the player's own file, not the game's\n";

void SetValues(int32_t winPoints, int32_t button) {
  WinPoints = winPoints;
  MusicOn = SoundOn = WindowMode = 1;
  for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = button + a;
}

void ZeroValues() {
  WinPoints = 0;
  MusicOn = SoundOn = WindowMode = 0;
  for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = 0;
}

bool ValuesAreZero() {
  if (WinPoints != 0 || MusicOn != 0 || SoundOn != 0 || WindowMode != 0) return false;
  for (int a = 0; a < kPadActionCount; ++a)
    if (Pad1Buttons[a] != 0 || Pad2Buttons[a] != 0) return false;
  return true;
}

// Runs body in a child under an alarm; its exit code, or kChildHung.
int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kHangSeconds);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return kChildHung;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }
bool IsRegular(const std::string& path) { return fs::is_regular_file(fs::symlink_status(path)); }

// ---- What may be planted --------------------------------------------------------

enum class Plant { LinkToOutsideFile, Fifo, FifoWithWriter, Folder, LinkToDevNull, LinkToDevZero, Socket };

const char* NameOf(Plant p) {
  switch (p) {
    case Plant::LinkToOutsideFile: return "a link to a file outside the folder";
    case Plant::Fifo: return "a FIFO";
    case Plant::FifoWithWriter: return "a FIFO held open by a writer";
    case Plant::Folder: return "a folder";
    case Plant::LinkToDevNull: return "a link to /dev/null";
    case Plant::LinkToDevZero: return "a link to /dev/zero";
    case Plant::Socket: return "a listening socket";
  }
  return "";
}

int g_fifoWriter = -1;  // the planted FIFO's writer, kept open for the child's life
int g_socket = -1;      // the planted socket, kept bound for the child's life

bool MakePlant(Plant p, const std::string& at, const std::string& outside) {
  switch (p) {
    case Plant::LinkToOutsideFile: return symlink(outside.c_str(), at.c_str()) == 0;
    case Plant::Fifo: return mkfifo(at.c_str(), 0666) == 0;
    case Plant::FifoWithWriter:
      if (mkfifo(at.c_str(), 0666) != 0) return false;
      g_fifoWriter = open(at.c_str(), O_RDWR);  // a reader and writer at once: never blocks
      return g_fifoWriter >= 0 && write(g_fifoWriter, "15\r\n1\r\n", 7) == 7;
    case Plant::Folder: return mkdir(at.c_str(), 0777) == 0;
    case Plant::LinkToDevNull: return symlink("/dev/null", at.c_str()) == 0;
    case Plant::LinkToDevZero: return symlink("/dev/zero", at.c_str()) == 0;
    case Plant::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (at.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, at.c_str(), at.size() + 1);
      g_socket = socket(AF_UNIX, SOCK_STREAM, 0);
      return g_socket >= 0 && bind(g_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(g_socket, 1) == 0;
    }
  }
  return false;
}

// Whether the plant is still there as it was made.
bool PlantIntact(Plant p, const std::string& at, const std::string& outside) {
  const fs::file_status s = fs::symlink_status(at);
  switch (p) {
    case Plant::LinkToOutsideFile: return IsLink(at) && fs::read_symlink(at) == outside;
    case Plant::Fifo:
    case Plant::FifoWithWriter: return fs::is_fifo(s);
    case Plant::Folder: return fs::is_directory(s) && fs::is_empty(at);
    case Plant::LinkToDevNull: return IsLink(at) && fs::read_symlink(at) == "/dev/null";
    case Plant::LinkToDevZero: return IsLink(at) && fs::read_symlink(at) == "/dev/zero";
    case Plant::Socket: return fs::is_socket(s);
  }
  return false;
}

// Where a plant is placed.
enum class Place { OldFixedTemporary, NextTemporary, TheFile };

const char* NameOf(Place p) {
  switch (p) {
    case Place::OldFixedTemporary: return "at the old fixed temporary name";
    case Place::NextTemporary: return "at the very name the writer tries next";
    case Place::TheFile: return "at the settings file's own name";
  }
  return "";
}

// The writer's open, with a plant made at the first temporary's name just
// before it is created: someone who guessed the name.
std::function<void(const std::string&)> g_beforeCreate;
int PlantingOpen(const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) && g_beforeCreate) {
    g_beforeCreate(path);
    g_beforeCreate = nullptr;
  }
  return RealSettingsIo.open(path, flags, mode);
}

class SettingsPathsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    path_ = dir_.Path("setting/myset.dat");
    outside_ = dir_.Path("outside.txt");
    SettingsPath = path_.c_str();
    dir_.Write("outside.txt", kOutsideBytes);
    dir_.Write("setting/keep", "");
    SetValues(15, 8);
    WriteSettings();
    newBytes_ = dir_.Read("setting/myset.dat");
    SetValues(10, 0);
    WriteSettings();
    oldBytes_ = dir_.Read("setting/myset.dat");
  }

  // The names in the settings folder other than the file, "keep" and one plant.
  std::vector<std::string> Strays(const std::string& plantName = "") const {
    std::vector<std::string> out;
    for (const std::string& n : dir_.List("setting"))
      if (n != "myset.dat" && n != "keep" && n != plantName) out.push_back(n);
    return out;
  }

  TempDir dir_;
  std::string path_, outside_, oldBytes_, newBytes_;
};

TEST_F(SettingsPathsTest, PlantedPathsAreNeverWrittenThroughAndNeverHang) {
  const Plant plants[] = {Plant::LinkToOutsideFile, Plant::Fifo,          Plant::FifoWithWriter, Plant::Folder,
                          Plant::LinkToDevNull,     Plant::LinkToDevZero, Plant::Socket};
  for (Place place : {Place::OldFixedTemporary, Place::NextTemporary, Place::TheFile}) {
    for (Plant plant : plants) {
      SCOPED_TRACE(std::string(NameOf(plant)) + " " + NameOf(place));
      fs::remove_all(dir_.Path("setting"));
      dir_.Write("setting/keep", "");
      dir_.Write("outside.txt", kOutsideBytes);
      std::string at = place == Place::OldFixedTemporary ? path_ + ".tmp" : path_;
      if (place != Place::TheFile) dir_.Write("setting/myset.dat", oldBytes_);
      const bool writtenThrough = place == Place::TheFile && plant == Plant::LinkToOutsideFile;
      std::string plantedAt = at;
      const int code = InChild([&] {
        if (place == Place::NextTemporary) {
          SettingsIo.open = PlantingOpen;
          g_beforeCreate = [&](const std::string& name) {
            if (MakePlant(plant, name, outside_)) plantedAt = name;
          };
        } else if (!MakePlant(plant, at, outside_)) {
          return 3;
        }
        ZeroValues();
        ReadSettings();  // the file's place: every plant but the dotfiles link reads as no file
        if (place == Place::TheFile && !writtenThrough && !ValuesAreZero()) return kChildReadWrong;
        SetValues(15, 8);
        WriteSettings();
        // A plant made inside the child is seen by the parent only through the folder.
        return 0;
      });
      ASSERT_NE(code, kChildHung) << "the read or the write hung";
      ASSERT_NE(code, 3) << "could not plant";
      EXPECT_EQ(code, 0) << "a planted path read as settings";
      if (place == Place::NextTemporary) {
        std::vector<std::string> strays = Strays();
        ASSERT_EQ(strays.size(), 1u) << "the plant, and no temporary, should be left";
        plantedAt = dir_.Path("setting/" + strays[0]);
      }
      if (writtenThrough) {
        EXPECT_EQ(dir_.Read("outside.txt"), newBytes_);
        EXPECT_TRUE(IsLink(path_));
        EXPECT_EQ(Strays(), std::vector<std::string>{});
        continue;
      }
      EXPECT_EQ(dir_.Read("outside.txt"), kOutsideBytes) << "the outside file was written";
      if (place == Place::TheFile && plant == Plant::Folder) {
        EXPECT_TRUE(PlantIntact(plant, plantedAt, outside_)) << "nothing can replace a folder";
        EXPECT_EQ(Strays("myset.dat"), std::vector<std::string>{}) << "a temporary was left";
        continue;
      }
      ASSERT_TRUE(IsRegular(path_)) << "the settings were not written";
      EXPECT_EQ(dir_.Read("setting/myset.dat"), newBytes_);
      if (place != Place::TheFile) {
        EXPECT_TRUE(PlantIntact(plant, plantedAt, outside_)) << "the plant was touched";
        EXPECT_EQ(Strays(fs::path(plantedAt).filename().string()), std::vector<std::string>{})
            << "a temporary was left";
      } else {
        EXPECT_EQ(Strays(), std::vector<std::string>{}) << "a temporary was left";
      }
    }
  }
}

// A player who keeps the settings in a dotfiles folder: the file each chain of
// links ends at gets the new bytes, the links stay links, and the temporary is
// made (and gone) beside the target, never in the settings folder.
TEST_F(SettingsPathsTest, ASettingsFileThatIsALinkIsWrittenThroughToItsTarget) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // (link, its text), made in order
    std::string target;                                     // where the bytes must land
    bool targetExists;
  };
  const std::string dots = dir_.Path("dotfiles");
  const Case cases[] = {
      {"an absolute link", {{"setting/myset.dat", dots + "/myset.dat"}}, "dotfiles/myset.dat", true},
      {"a relative link", {{"setting/myset.dat", "../dotfiles/myset.dat"}}, "dotfiles/myset.dat", true},
      {"a link to a link", {{"dotfiles/current", "myset.dat"}, {"setting/myset.dat", "../dotfiles/current"}},
       "dotfiles/myset.dat", true},
      {"a link whose file is not there yet", {{"setting/myset.dat", "../dotfiles/myset.dat"}}, "dotfiles/myset.dat",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.Path("setting"));
    fs::remove_all(dots);
    dir_.Write("setting/keep", "");
    dir_.Write("dotfiles/keep", "");
    if (c.targetExists) dir_.Write(c.target, oldBytes_);
    for (const auto& [link, text] : c.links) ASSERT_EQ(symlink(text.c_str(), dir_.Path(link).c_str()), 0);
    ZeroValues();
    ReadSettings();
    EXPECT_EQ(WinPoints, c.targetExists ? 10 : 0);
    SetValues(15, 8);
    WriteSettings();
    EXPECT_EQ(dir_.Read(c.target), newBytes_);
    EXPECT_TRUE(IsRegular(dir_.Path(c.target)));
    for (const auto& [link, text] : c.links) {
      EXPECT_TRUE(IsLink(dir_.Path(link))) << link;
      EXPECT_EQ(fs::read_symlink(dir_.Path(link)), text);
    }
    EXPECT_EQ(Strays(), std::vector<std::string>{});
    std::vector<std::string> dotNames = dir_.List("dotfiles");
    std::erase_if(dotNames, [](const std::string& n) { return n == "keep" || n == "current" || n == "myset.dat"; });
    EXPECT_EQ(dotNames, std::vector<std::string>{}) << "a temporary was left beside the target";
  }
}

TEST_F(SettingsPathsTest, TheNewFileKeepsTheOldOnesModeAndOwner) {
  for (mode_t mode : {0600, 0640, 0644, 0660}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(path_.c_str(), mode), 0);
    WriteSettings();
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  // A file that was not there takes the mode a new file gets: 0666 less the umask.
  fs::remove(path_);
  const mode_t mask = umask(027);
  WriteSettings();
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
  if (geteuid() != 0) {
    std::printf("[ SKIPPED  ] the owner part: only root may give a file to another user\n");
    return;
  }
  ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
  WriteSettings();
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, gid_t(kNobody));
  EXPECT_EQ(dir_.Read("setting/myset.dat"), oldBytes_);
}

// A settings file the player may write in a folder they may not: no temporary
// can be made, so the file is written in place. Root writes any folder, so the
// child gives up root for the user nobody first.
TEST_F(SettingsPathsTest, AWritableFileInAFolderThatIsNotIsStillSaved) {
  const std::string folder = dir_.Path("setting");
  fs::remove(dir_.Path("setting/keep"));
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);  // nobody must reach the folder
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const int code = InChild([] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                           setresuid(kNobody, kNobody, kNobody) != 0))
      return kChildCannotDrop;
    SetValues(15, 8);
    WriteSettings();
    return 0;
  });
  chmod(folder.c_str(), 0755);
  if (code == kChildCannotDrop) GTEST_SKIP() << "this machine would not let root become nobody";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir_.Read("setting/myset.dat"), newBytes_);
  EXPECT_EQ(dir_.List("setting"), std::vector<std::string>{"myset.dat"});
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
}

}  // namespace
