// The settings file "./setting/myset.dat": eighteen integers, one per CR LF line,
// then an empty line. Read once before the window opens, written once at exit.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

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

// Makes a finished rename survive a power cut; a failure here loses nothing.
void SyncFolderOf(const char* path) {
  char folder[kMaxPath];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::snprintf(folder, sizeof folder, ".");
  } else {
    std::snprintf(folder, sizeof folder, "%.*s", int(slash - path), path);
  }
  if (std::FILE* dir = std::fopen(folder, "r")) {
    fsync(fileno(dir));
    std::fclose(dir);
  }
}

std::FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }
size_t WriteBytes(const void* data, size_t size, std::FILE* f) { return std::fwrite(data, 1, size, f); }
int FlushFile(std::FILE* f) { return std::fflush(f); }
int SyncFile(std::FILE* f) { return fsync(fileno(f)); }
int CloseFile(std::FILE* f) { return std::fclose(f); }
int RenameFile(const char* from, const char* to) { return std::rename(from, to); }

}  // namespace

const SettingsFileOps RealSettingsIo = {OpenFile, WriteBytes, FlushFile, SyncFile, CloseFile, RenameFile};
SettingsFileOps SettingsIo = RealSettingsIo;

void ReadSettings() {
  std::FILE* f = std::fopen(SettingsPath, "rb");
  if (f == nullptr) return;
  char buffer[kLineBuffer];
  for (int n = 0;; ++n) {
    LineRead got = ReadLine(f, buffer);
    if (got == LineRead::Nothing) break;
    if (n < kSettingsLines) Store(n, buffer);
    if (got == LineRead::LastLine) break;
  }
  std::fclose(f);
}

// The new contents go to a temporary file beside the old one, which is renamed
// over it only once every byte is written and synced: a full disk or a killed
// process leaves the old settings as they were. The folder is never created.
void WriteSettings() {
  char temp[kMaxPath];
  if (std::snprintf(temp, sizeof temp, "%s.tmp", SettingsPath) >= int(sizeof temp)) return;
  std::FILE* f = SettingsIo.open(temp, "wb");
  if (f == nullptr) return;
  char bytes[kMaxContents + 1];
  const size_t size = Contents(bytes);
  bool ok = SettingsIo.write(bytes, size, f) == size;
  ok = ok && SettingsIo.flush(f) == 0;
  ok = ok && SettingsIo.sync(f) == 0;
  ok = SettingsIo.close(f) == 0 && ok;
  if (!ok || SettingsIo.rename(temp, SettingsPath) != 0) {
    std::remove(temp);
    return;
  }
  SyncFolderOf(SettingsPath);
}
