// The settings file "./setting/myset.dat": eighteen integers, one per CR LF line,
// then an empty line. Read once before the window opens, written once at exit.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "shell/shell.h"

namespace {

constexpr int kLineBuffer = 256;           // the line buffer, zero byte included
constexpr int kMaxLineChars = 254;         // characters kept of one line
constexpr int kSettingsLines = 18;         // values in the file

// Where line n's value goes, or nullptr for lines past the 18th.
int32_t* IntSlot(int n) {
  if (n == 0) return &WinPoints;
  if (n >= 4 && n <= 10) return &Pad1Buttons[n - 4];
  if (n >= 11 && n <= 17) return &Pad2Buttons[n - 11];
  return nullptr;
}

uint8_t* FlagSlot(int n) {
  if (n == 1) return &MusicOn;
  if (n == 2) return &SoundOn;
  if (n == 3) return &WindowMode;
  return nullptr;
}

// White space, an optional sign, then digits; no digits give 0, and a value
// beyond 32 bits gives the nearest end of the range.
int32_t ToInt(const char* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  int64_t value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    value = value * 10 + (*s - '0');
    if (value > INT64_C(1) << 32) value = INT64_C(1) << 32;  // saturate long before overflow
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

enum class LineRead { Line, LastLine, Nothing };

// One line as a text stream gives it: CR LF reads as LF, and the LF ends the
// line without being kept. A line that runs past 254 characters keeps its first
// 254 and is the last line read, as is one that ends at the end of the file.
LineRead ReadLine(std::FILE* f, char (&buffer)[kLineBuffer]) {
  int length = 0;
  for (;;) {
    int c = std::fgetc(f);
    if (c == '\r') {
      int next = std::fgetc(f);
      if (next == '\n')
        c = '\n';
      else if (next != EOF)
        std::ungetc(next, f);
    }
    if (c == EOF) {
      buffer[length] = '\0';
      return length > 0 ? LineRead::LastLine : LineRead::Nothing;
    }
    if (c == '\n') {
      buffer[length] = '\0';
      return LineRead::Line;
    }
    if (length == kMaxLineChars) {
      buffer[length] = '\0';
      return LineRead::LastLine;
    }
    buffer[length++] = static_cast<char>(c);
  }
}

void Store(int n, const char* text) {
  int32_t value = ToInt(text);
  if (int32_t* slot = IntSlot(n)) *slot = value;
  if (uint8_t* flag = FlagSlot(n)) *flag = value == 1 ? 1 : 0;
}

// The file's bytes for the current values, written into out (never short: 18
// values of at most 11 characters with their line ends, then one empty line).
constexpr size_t kMaxContents = kSettingsLines * 13 + 2;
constexpr size_t kMaxPath = 4096;  // a settings path longer than this is not written

size_t Contents(char (&out)[kMaxContents + 1]) {
  size_t used = 0;
  auto line = [&](long value) { used += size_t(std::snprintf(out + used, sizeof out - used, "%ld\r\n", value)); };
  line(WinPoints);
  line(MusicOn ? 1 : 0);
  line(SoundOn ? 1 : 0);
  line(WindowMode ? 1 : 0);
  for (int32_t b : Pad1Buttons) line(b);
  for (int32_t b : Pad2Buttons) line(b);
  used += size_t(std::snprintf(out + used, sizeof out - used, "\r\n"));
  return used;
}

constexpr int kMaxLinkHops = 40;    // links followed from the settings path before it counts as a loop
constexpr int kTempAttempts = 100;  // fresh names tried for one temporary
constexpr int kTempNameChars = 8;   // random characters that make a temporary's name its own

// The folder part of path, "." for a bare name; false if it does not fit.
bool FolderOf(const char* path, char (&folder)[kMaxPath]) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return std::snprintf(folder, sizeof folder, ".") > 0;
  if (slash == path) return std::snprintf(folder, sizeof folder, "/") > 0;
  return std::snprintf(folder, sizeof folder, "%.*s", int(slash - path), path) < int(sizeof folder);
}

// One step along a link: its text, taken from the folder that holds the link.
bool FollowLink(char (&path)[kMaxPath]) {
  char text[kMaxPath];
  const ssize_t length = readlink(path, text, sizeof text - 1);
  if (length <= 0) return false;
  text[length] = '\0';
  char next[kMaxPath];
  char folder[kMaxPath];
  int used;
  if (text[0] == '/') {
    used = std::snprintf(next, sizeof next, "%s", text);
  } else {
    if (!FolderOf(path, folder)) return false;
    used = std::snprintf(next, sizeof next, "%s/%s", folder, text);
  }
  if (used < 0 || used >= int(sizeof next)) return false;
  std::memcpy(path, next, size_t(used) + 1);
  return true;
}

// The file a write replaces. A settings file that is a link (kept in a dotfiles
// folder) is written where its links end, when that is a regular file or nothing
// yet. A link that ends anywhere else (a device, a FIFO, a folder, a loop) is
// replaced itself, so nothing outside the settings folder is written through it.
bool ResolveTarget(char (&target)[kMaxPath]) {
  if (std::snprintf(target, sizeof target, "%s", SettingsPath) >= int(sizeof target)) return false;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st;
    if (lstat(target, &st) != 0) {
      if (errno == ENOENT) return true;
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (hop == 0 || S_ISREG(st.st_mode)) return true;
      break;
    }
    if (hop == kMaxLinkHops || !FollowLink(target)) break;
  }
  std::snprintf(target, sizeof target, "%s", SettingsPath);
  return true;
}

void FillRandom(uint8_t (&bytes)[kTempNameChars]) {
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == ssize_t(sizeof bytes)) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  static uint64_t counter;
  uint64_t x = (uint64_t(getpid()) << 40) ^ uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 20) ^ ++counter;
  for (uint8_t& b : bytes) {  // splitmix64 steps: any distinct seeds give distinct names
    x += UINT64_C(0x9E3779B97F4A7C15);
    uint64_t z = (x ^ (x >> 30)) * UINT64_C(0xBF58476D1CE4E5B9);
    b = uint8_t((z ^ (z >> 27)) >> 56);
  }
}

// A fresh temporary "<target>.tmp-XXXXXXXX" beside the target, created exclusively:
// a name that exists already (a planted link, FIFO or folder, or another copy's
// temporary) is never opened. Created as 0666 less the umask, as a new file is.
int CreateTemp(const char* target, char (&temp)[kMaxPath]) {
  static const char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    uint8_t random[kTempNameChars];
    FillRandom(random);
    char suffix[kTempNameChars + 1];
    for (int i = 0; i < kTempNameChars; ++i) suffix[i] = kNameChars[random[i] % (sizeof kNameChars - 1)];
    suffix[kTempNameChars] = '\0';
    if (std::snprintf(temp, sizeof temp, "%s.tmp-%s", target, suffix) >= int(sizeof temp)) return -1;
    const int fd = SettingsIo.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new file takes the old one's owner, where the process may give it, and its
// read, write and execute bits (a 600 file stays 600).
void CopyOwnerAndMode(int fd, const char* target) {
  struct stat old;
  if (stat(target, &old) != 0 || !S_ISREG(old.st_mode)) return;
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, uid_t(-1), old.st_gid) != 0) {
    // not ours to give: the file stays ours
  }
  fchmod(fd, old.st_mode & 0777);
}

// Makes a finished rename survive a power cut; a failure here loses nothing.
void SyncFolderOf(const char* path) {
  char folder[kMaxPath];
  if (!FolderOf(path, folder)) return;
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// No temporary could be made beside the file (a folder the player may not write
// holding a file they may): the file itself is rewritten, flushed and synced. This
// is weaker than the rename: a full disk or a kill in the middle of it can leave a
// part of the new bytes over the old ones. Only an existing regular file is opened
// (never through a link, never blocking on a FIFO); the new bytes go over the old
// before the rest is cut, so the file is never empty on the way.
void WriteInPlace(const char* target, const char* bytes, size_t size) {
  const int fd = SettingsIo.open(target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && SettingsIo.write(fd, bytes, size) == ssize_t(size) &&
      ftruncate(fd, off_t(size)) == 0) {
    SettingsIo.sync(fd);
  }
  SettingsIo.close(fd);
}

int OpenFile(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
ssize_t WriteBytes(int fd, const void* data, size_t size) { return write(fd, data, size); }
int SyncFile(int fd) { return fsync(fd); }
int CloseFile(int fd) { return close(fd); }
int RenameFile(const char* from, const char* to) { return std::rename(from, to); }

// A settings file that is not a regular file (a FIFO, a folder, a device) reads
// as a missing one; opening never blocks, and the checks and the reading use the
// one descriptor.
std::FILE* OpenForReading() {
  const int fd = open(SettingsPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  std::FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (f == nullptr) close(fd);
  return f;
}

}  // namespace

const SettingsFileOps RealSettingsIo = {OpenFile, WriteBytes, SyncFile, CloseFile, RenameFile};
SettingsFileOps SettingsIo = RealSettingsIo;

// Lines past the 18th hold no value, so the reading stops there: however large the
// file, at most 18 lines of 254 characters are read.
void ReadSettings() {
  std::FILE* f = OpenForReading();
  if (f == nullptr) return;
  char buffer[kLineBuffer];
  for (int n = 0; n < kSettingsLines; ++n) {
    LineRead got = ReadLine(f, buffer);
    if (got == LineRead::Nothing) break;
    Store(n, buffer);
    if (got == LineRead::LastLine) break;
  }
  std::fclose(f);
}

// The new contents go to a fresh temporary file beside the old one, which is
// renamed over it only once every byte is written and synced: a full disk or a
// killed process leaves the old settings as they were, and of two copies of the
// game closing at once the last rename wins whole. The folder is never created.
void WriteSettings() {
  char target[kMaxPath];
  if (!ResolveTarget(target)) return;
  char bytes[kMaxContents + 1];
  const size_t size = Contents(bytes);
  char temp[kMaxPath];
  const int fd = CreateTemp(target, temp);
  if (fd < 0) {
    WriteInPlace(target, bytes, size);
    return;
  }
  CopyOwnerAndMode(fd, target);
  bool ok = SettingsIo.write(fd, bytes, size) == ssize_t(size);
  ok = ok && SettingsIo.sync(fd) == 0;
  ok = SettingsIo.close(fd) == 0 && ok;
  if (!ok || SettingsIo.rename(temp, target) != 0) {
    unlink(temp);
    return;
  }
  SyncFolderOf(target);
}

// The orderly exit and the lost display both end here; whichever comes first saves.
void SaveSettingsOnce() {
  if (SettingsSaved) return;
  SettingsSaved = true;
  WriteSettings();
}
