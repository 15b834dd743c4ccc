// Match replays: a seed, the match settings and every frame's keys and joypads,
// played through the real match code on the recording platform. The text form
// and the player are shared by the replay test and the recorder.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "match/match.h"
#include "shell/shell.h"
#include "tests/recording/recording.h"
#include "tests/support/game_test.h"

namespace replay {

// The keys and joypad masks held down in one frame.
struct Input {
  std::vector<int> keys;  // key codes, ascending
  int pad1 = 0;
  int pad2 = 0;
  bool operator==(const Input&) const = default;
};

// Frames in a row with the same input.
struct Run {
  int frames = 0;
  Input input;
};

struct Settings {
  unsigned seed = 1;
  bool twoPlayers = false;
  int level = 0;
  int stage = 1;
  int player1 = 0;
  int player2 = 0;
  int winPoints = 5;
  int soundOn = 1;
  int musicOn = 1;
  std::array<int, kPadActionCount> pad1Buttons{3, 0, 1, 2, 4, 5, 11};
  std::array<int, kPadActionCount> pad2Buttons{3, 0, 1, 2, 4, 5, 11};
};

// What a replay ends with.
struct Outcome {
  int scene = 0;  // the scene handed over to (or the match scene, if input ran out)
  int left = 0;
  int right = 0;
  int frames = 0;
  uint64_t checksum = 0;  // positions of ball and both players, every frame
  bool operator==(const Outcome&) const = default;
};

struct Replay {
  Settings settings;
  std::vector<Run> runs;
  Outcome expected;
};

// The keys the title gives each mode: the one-player arrows, or the two sets of
// the two-player game.
inline constexpr PlayerKeys kOnePlayerKeys{KeyLeft, KeyRight, KeyUp, KeyZ, KeyX};
inline constexpr PlayerKeys kTwoPlayerLeftKeys{KeyD, KeyG, KeyR, KeyZ, KeyX};
inline constexpr PlayerKeys kTwoPlayerRightKeys{KeySemicolon, KeyRightBracket, KeyAt, KeyComma,
                                                KeyPeriod};

inline bool InMatch() { return CurrentScene == Match1PScene || CurrentScene == Match2PScene; }

inline const PlayerRecord& RightPlayer() { return TwoPlayerMode ? Player2 : CpuPlayer; }

// Sets the game up as start-up, the title and the selects leave it, then resets
// the rally as the VS intro's last frame does.
inline void StartMatch(const Settings& s) {
  rec::Reset();
  ResetGameGlobals();
  rec::SetLogging(false);
  WinPoints = s.winPoints;
  SoundOn = static_cast<uint8_t>(s.soundOn);
  MusicOn = static_cast<uint8_t>(s.musicOn);
  for (int a = 0; a < kPadActionCount; ++a) {
    Pad1Buttons[a] = s.pad1Buttons[a];
    Pad2Buttons[a] = s.pad2Buttons[a];
  }
  LoadAssets();
  ResetPlayState();
  AdvanceStage();
  InitCpuPresets();
  TwoPlayerMode = s.twoPlayers ? 1 : 0;
  Player1Keys = s.twoPlayers ? kTwoPlayerLeftKeys : kOnePlayerKeys;
  if (s.twoPlayers) Player2Keys = kTwoPlayerRightKeys;
  Level = s.level;
  Stage = s.stage;
  Player1Character = s.player1;
  Player2Character = s.player2;
  rec::SeedRand(s.seed);
  ResetRally();
  CurrentScene = s.twoPlayers ? Match2PScene : Match1PScene;
}

// One match frame as the main loop runs it: the input, the hold counters, the scene.
inline void PlayFrame(const Input& in) {
  rec::ReleaseAll();
  for (int k : in.keys) rec::SetKey(k, true);
  rec::SetPad(1, in.pad1);
  rec::SetPad(2, in.pad2);
  UpdateKeyCounters();
  UpdatePadCounters();
  if (CurrentScene == Match1PScene)
    SceneMatch1P();
  else
    SceneMatch2P();
}

// FNV-1a over the bit patterns of the positions.
inline uint64_t Mix(uint64_t h, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 4; ++i) {
    h ^= (bits >> (8 * i)) & 0xffu;
    h *= 1099511628211ull;
  }
  return h;
}
inline constexpr uint64_t kChecksumStart = 14695981039346656037ull;

inline uint64_t MixFrame(uint64_t h) {
  const PlayerRecord& right = RightPlayer();
  for (float v : {Ball.x, Ball.y, Player1.x, Player1.y, right.x, right.y}) h = Mix(h, v);
  return h;
}

inline Outcome Finish(int frames, uint64_t checksum) {
  return Outcome{CurrentScene, LeftScore, RightScore, frames, checksum};
}

// Plays the whole input, or up to the frame in which the match scene hands over.
inline Outcome Play(const Replay& r) {
  StartMatch(r.settings);
  int frames = 0;
  uint64_t checksum = kChecksumStart;
  for (const Run& run : r.runs) {
    for (int i = 0; i < run.frames && InMatch(); ++i) {
      PlayFrame(run.input);
      checksum = MixFrame(checksum);
      ++frames;
    }
  }
  return Finish(frames, checksum);
}

// ---- The text form --------------------------------------------------------------
// Header lines "name value...", then "input" and one line per run:
// "frames keys pad1 pad2", keys as comma-separated codes or "-" for none.

inline std::string KeysText(const std::vector<int>& keys) {
  if (keys.empty()) return "-";
  std::string out;
  for (size_t i = 0; i < keys.size(); ++i) out += (i ? "," : "") + std::to_string(keys[i]);
  return out;
}

inline std::string Write(const Replay& r, const std::string& comment) {
  const Settings& s = r.settings;
  const Outcome& e = r.expected;
  std::ostringstream out;
  out << comment;
  out << "seed " << s.seed << "\nmode " << (s.twoPlayers ? "2p" : "1p") << "\nlevel " << s.level
      << "\nstage " << s.stage << "\nplayer1 " << s.player1 << "\nplayer2 " << s.player2
      << "\nwinpoints " << s.winPoints << "\nsound " << s.soundOn << "\nmusic " << s.musicOn;
  out << "\npad1";
  for (int b : s.pad1Buttons) out << ' ' << b;
  out << "\npad2";
  for (int b : s.pad2Buttons) out << ' ' << b;
  out << "\nexpect scene " << e.scene << " left " << e.left << " right " << e.right << " frames "
      << e.frames << " checksum " << std::hex << e.checksum << std::dec << "\ninput\n";
  for (const Run& run : r.runs)
    out << run.frames << ' ' << KeysText(run.input.keys) << ' ' << run.input.pad1 << ' '
        << run.input.pad2 << '\n';
  return out.str();
}

inline bool ParseKeys(const std::string& text, std::vector<int>& keys) {
  keys.clear();
  if (text == "-") return true;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    std::istringstream number(item);
    int code;
    if (!(number >> code) || !number.eof() || code < 0 || code > 255) return false;
    keys.push_back(code);
  }
  return !keys.empty();
}

inline bool ParseRun(const std::string& line, Run& run) {
  std::istringstream in(line);
  std::string keys;
  if (!(in >> run.frames >> keys >> run.input.pad1 >> run.input.pad2) || run.frames <= 0)
    return false;
  return ParseKeys(keys, run.input.keys);
}

inline bool ParseExpect(std::istringstream& in, Outcome& e) {
  std::string a, b, c, d, f;
  in >> a >> e.scene >> b >> e.left >> c >> e.right >> d >> e.frames >> f >> std::hex >>
      e.checksum >> std::dec;
  return in && a == "scene" && b == "left" && c == "right" && d == "frames" && f == "checksum";
}

inline bool ParseHeader(const std::string& line, Replay& r) {
  std::istringstream in(line);
  std::string name;
  in >> name;
  Settings& s = r.settings;
  if (name == "expect") return ParseExpect(in, r.expected);
  if (name == "pad1" || name == "pad2") {
    for (int& b : name == "pad1" ? s.pad1Buttons : s.pad2Buttons) in >> b;
    return static_cast<bool>(in);
  }
  if (name == "mode") {
    std::string mode;
    in >> mode;
    s.twoPlayers = mode == "2p";
    return mode == "1p" || mode == "2p";
  }
  int* field = name == "level"       ? &s.level
               : name == "stage"     ? &s.stage
               : name == "player1"   ? &s.player1
               : name == "player2"   ? &s.player2
               : name == "winpoints" ? &s.winPoints
               : name == "sound"     ? &s.soundOn
               : name == "music"     ? &s.musicOn
                                     : nullptr;
  if (name == "seed") return static_cast<bool>(in >> s.seed);
  return field != nullptr && static_cast<bool>(in >> *field);
}

// Reads a replay; on a bad line gives false and the line in error.
inline bool Parse(const std::string& text, Replay& r, std::string& error) {
  std::istringstream in(text);
  std::string line;
  bool inInput = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    bool ok;
    if (inInput) {
      Run run;
      ok = ParseRun(line, run);
      if (ok) r.runs.push_back(run);
    } else {
      inInput = line == "input";
      ok = inInput || ParseHeader(line, r);
    }
    if (!ok) {
      error = line;
      return false;
    }
  }
  if (!inInput) error = "no input section";
  return inInput;
}

}  // namespace replay
