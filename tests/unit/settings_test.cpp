// The settings file: what each content reads as, the exact bytes written, and
// that a failed write never loses the old file.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/support/game_test.h"
#include "tests/support/temp_dir.h"

namespace {

// The eighteen settings in the order the file stores them: four single values, then seven button
// numbers for each pad. It stays an aggregate so that a test can spell an expected result as one
// braced list.
struct Values {
  int winPoints, music, sound, window;
  std::vector<int> pad1, pad2;
};

// Copies the globals, vectors included, so a result taken before ResetGameGlobals still holds the
// earlier values afterwards.
Values Current() {
  return {WinPoints, MusicOn, SoundOn, WindowMode,
          std::vector<int>(Pad1Buttons, Pad1Buttons + 7), std::vector<int>(Pad2Buttons, Pad2Buttons + 7)};
}

void ExpectValues(const Values& want) {
  Values got = Current();
  EXPECT_EQ(got.winPoints, want.winPoints);
  EXPECT_EQ(got.music, want.music);
  EXPECT_EQ(got.sound, want.sound);
  EXPECT_EQ(got.window, want.window);
  EXPECT_EQ(got.pad1, want.pad1);
  EXPECT_EQ(got.pad2, want.pad2);
}

// The line end follows the last element too, so a closing "" adds one blank line. Text whose last
// line lacks its end has to be written out by hand.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

// Eighteen numbers, one to a line, then an empty line that closes the file.
const std::string kDefaultFile =
    "10\r\n1\r\n1\r\n1\r\n3\r\n0\r\n1\r\n2\r\n4\r\n5\r\n11\r\n3\r\n0\r\n1\r\n2\r\n4\r\n5\r\n11\r\n\r\n";
const Values kDefaults = {10, 1, 1, 1, {3, 0, 1, 2, 4, 5, 11}, {3, 0, 1, 2, 4, 5, 11}};
const std::vector<int> kZeros(7, 0);

class SettingsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // SettingsPath is a bare pointer into path_, so path_ has to stay unchanged and alive while
    // settings are read or written.
    path_ = dir_.Path("setting/myset.dat");
    SettingsPath = path_.c_str();
  }
  void ReadFrom(const std::string& bytes) {
    dir_.Write("setting/myset.dat", bytes);
    ReadSettings();
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(SettingsTest, ContentsReadAsTheEighteenValues) {
  // The first 254 sevens already exceed 32 bits, so the cut line is expected to clamp to
  // 2147483647.
  const std::string long5(300, '7');
  struct Case {
    const char* name;
    std::string file;
    Values want;
  } cases[] = {
      {"the shipped default file", kDefaultFile, kDefaults},
      {"LF without CR", Lines({"10", "1", "1", "1", "3", "0", "1", "2", "4", "5", "11", "3", "0", "1", "2", "4", "5", "11", ""}, "\n"),
       kDefaults},
      {"flags of 2, -1 and a word read 0", Lines({"5", "2", "-1", "on"}, "\r\n"), {5, 0, 0, 0, kZeros, kZeros}},
      {"flag 1 after spaces or before letters reads 1", Lines({"5", "  1", "1abc", "\t1"}, "\r\n"),
       {5, 1, 1, 1, kZeros, kZeros}},
      {"win points 7 is not limited", Lines({"7"}, "\r\n"), {7, 0, 0, 0, kZeros, kZeros}},
      {"lines after the 18th are ignored",
       Lines({"15", "0", "1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "99", "98", "", "x"}, "\r\n"),
       {15, 0, 1, 0, {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}}},
      {"a 300-character fifth line keeps its first 254 and ends the reading",
       Lines({"10", "1", "1", "1", long5, "5", "6"}, "\r\n"),
       {10, 1, 1, 1, {2147483647, 0, 0, 0, 0, 0, 0}, kZeros}},
      {"a last line without its line end is used", "10\r\n1\r\n0\r\n1\r\n12", {10, 1, 0, 1, {12, 0, 0, 0, 0, 0, 0}, kZeros}},
      {"numbers beyond 32 bits clamp", Lines({"99999999999", "1", "1", "1", "-99999999999", "+42", "  -7x", "", "abc"}, "\n"),
       {2147483647, 1, 1, 1, {-2147483647 - 1, 42, -7, 0, 0, 0, 0}, kZeros}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, a value left by the previous case could pass for one this case read. The
    // path is set again before the next read.
    ResetGameGlobals();
    SettingsPath = path_.c_str();
    ReadFrom(c.file);
    ExpectValues(c.want);
  }
}

TEST_F(SettingsTest, AFifthLineOf254CharactersIsAWholeLine) {
  // 253 spaces and the 9 make exactly 254 characters. Losing the last one would lose the number,
  // and a wrongly split line would put something other than 4 in the next button.
  ReadFrom(Lines({"10", "1", "1", "1", std::string(253, ' ') + "9", "4"}, "\r\n"));
  EXPECT_EQ(Pad1Buttons[0], 9);
  EXPECT_EQ(Pad1Buttons[1], 4);
}

TEST_F(SettingsTest, AMissingFileLeavesEveryValueZero) {
  WinPoints = 0;
  ReadSettings();
  ExpectValues({0, 0, 0, 0, kZeros, kZeros});
}

TEST_F(SettingsTest, WritesTheExactBytes) {
  WinPoints = 15, MusicOn = 1, SoundOn = 0, WindowMode = 0;
  // WriteSettings makes no folder, so one must exist first. This neighbour also lets the listing
  // below show that nothing but the settings file was added.
  dir_.Write("setting/keep", "");
  WriteSettings();
  const std::string want = "15\r\n1\r\n0\r\n0\r\n" + Lines(std::vector<std::string>(14, "0"), "\r\n") + "\r\n";
  EXPECT_EQ(dir_.Read("setting/myset.dat"), want);
  // 4 bytes for "15" and its line end, 3 for each of the other 17 values, and 2 for the blank
  // line: 4 + 51 + 2 = 57.
  EXPECT_EQ(want.size(), 57u);
  EXPECT_EQ(dir_.List("setting"), (std::vector<std::string>{"keep", "myset.dat"}));
}

TEST_F(SettingsTest, TheGamesOwnFileReadsBackToTheSameValues) {
  ReadFrom(kDefaultFile);
  // A negative number and the largest 32-bit one must survive the trip through text.
  WinPoints = -5;
  Pad2Buttons[6] = 2147483647;
  WriteSettings();
  // Taken before the reset, so the comparison is with what was written and not with the globals
  // read back.
  const Values written = Current();
  ResetGameGlobals();
  SettingsPath = path_.c_str();
  ReadSettings();
  ExpectValues(written);
}

TEST_F(SettingsTest, AWriteIntoAMissingFolderCreatesNothing) {
  const std::string path = dir_.Path("nowhere/myset.dat");
  SettingsPath = path.c_str();
  WinPoints = 10;
  WriteSettings();
  EXPECT_FALSE(dir_.Exists("nowhere"));
}

// Each step of the write failing in turn leaves the old file byte for byte.
namespace fail {
int step;  // which operation fails: 0 open, 1 write, 2 sync, 3 close, 4 rename
size_t bytesBeforeFailure;
int Open(const char* p, int flags, mode_t mode) {
  if (step != 0) return RealSettingsIo.open(p, flags, mode);
  errno = EACCES;
  return -1;
}
ssize_t Write(int fd, const void* d, size_t n) {
  if (step != 1) return RealSettingsIo.write(fd, d, n);
  // The failure is a short count, not -1: with 10 bytes allowed and 56 asked for, 10 reach the
  // file and 10 is returned.
  return RealSettingsIo.write(fd, d, bytesBeforeFailure < n ? bytesBeforeFailure : n);
}
int Sync(int fd) { return step == 2 ? -1 : RealSettingsIo.sync(fd); }
int Close(int fd) {
  // The descriptor is really closed before the failure is reported, so repeated rounds do not use
  // up descriptors.
  int r = RealSettingsIo.close(fd);
  return step == 3 ? -1 : r;
}
int Rename(const char* a, const char* b) { return step == 4 ? -1 : RealSettingsIo.rename(a, b); }
}  // namespace fail

TEST_F(SettingsTest, AFailedWriteLeavesTheOldFileIntact) {
  dir_.Write("setting/myset.dat", kDefaultFile);
  SettingsIo = {fail::Open, fail::Write, fail::Sync, fail::Close, fail::Rename};
  WinPoints = 5;
  const size_t newFileBytes = 56;  // win points 5, every other value 0
  for (int step = 0; step <= 4; ++step) {
    for (size_t bytes = 0; bytes < newFileBytes; ++bytes) {  // a write cut short after any byte
      // Only the write step uses the byte count, so the other four run once each: 56 + 4 = 60
      // failed writes.
      if (step != 1 && bytes != 0) continue;
      SCOPED_TRACE("failing step " + std::to_string(step) + " after " + std::to_string(bytes) + " bytes");
      fail::step = step;
      fail::bytesBeforeFailure = bytes;
      WriteSettings();
      EXPECT_EQ(dir_.Read("setting/myset.dat"), kDefaultFile);
      EXPECT_EQ(dir_.List("setting"), std::vector<std::string>{"myset.dat"}) << "a temporary was left";
    }
  }
}

TEST_F(SettingsTest, OutOfRangeJoypadNumbersAreKeptButNeverPressed) {
  ReadFrom(Lines({"10", "1", "1", "1", "-1", "99", "1", "2", "4", "5", "11", "3", "0", "1", "2", "2147483647", "5", "11"}, "\r\n"));
  EXPECT_EQ(Pad1Buttons[PadUp], -1);
  EXPECT_EQ(Pad1Buttons[PadDown], 99);
  // With every counter at 1, a 0 or false below can only come from the button number being out of
  // range, not from an idle button.
  for (int& c : Pad1Counters) c = 1;
  for (int& c : Pad2Counters) c = 1;
  EXPECT_EQ(PadCounter(1, PadUp), 0);
  EXPECT_EQ(PadCounter(1, PadDown), 0);
  EXPECT_FALSE(PadPressed(2, PadDecide));
  // The counterpart with a usable number: left is on button 1, whose counter is 1.
  EXPECT_TRUE(PadPressed(1, PadLeft));
  ClearPadCounter(1, PadDown);  // must not write outside the counters
  ClearPadCounter(1, PadLeft);
  EXPECT_EQ(Pad1Counters[1], 0);
  WriteSettings();
  // The odd numbers go back to the file as they were read, neither clamped nor replaced.
  EXPECT_EQ(dir_.Read("setting/myset.dat"),
            Lines({"10", "1", "1", "1", "-1", "99", "1", "2", "4", "5", "11", "3", "0", "1", "2", "2147483647", "5", "11", ""}, "\r\n"));
}

}  // namespace
