// Records a match replay: scripted bots play the human side (both sides in the
// 2P game) through the real match code, and every frame's input is saved with
// the seed, the settings and the outcome that the replay test checks.
//
//   record_replay OUT.txt [--2p] [--seed N] [--level L] [--stage S]
//                 [--player1 C] [--player2 C] [--winpoints P]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "tests/tools/replay.h"

namespace {

constexpr int kMaxFrames = 200000;  // a match that has not ended by then is a bot fault
constexpr float kNetLeft = 310.0f;
constexpr float kNetRight = 330.0f;

// What one bot wants to do in a frame.
struct Controls {
  bool left = false, right = false, jump = false, hit = false;
};

// Where the ball will come down to the height of a player's head, following its
// flight with the walls and one net bounce; the player then stands under it.
float LandingX(float headY) {
  float x = Ball.x, y = Ball.y, vx = Ball.vx, vy = Ball.vy;
  float half = static_cast<float>(Ball.w / 2);
  bool netDone = false;
  for (int step = 0; step < 400 && !(vy > 0 && y > headY); ++step) {
    x += vx;
    y += vy;
    vy += 0.1f;
    if (x - half < 0 || x + half > 640) vx = -vx;
    bool inNet = x + half > kNetLeft && x - half < kNetRight && y + half > 290;
    if (inNet && !netDone) vx = -vx;
    netDone = netDone || inNet;
  }
  return x;
}

// A simple player: stands under the ball, jumps for high balls, swings when the
// ball is close, smashes now and then and dashes toward far balls.
class Bot {
 public:
  Bot(bool leftSide, unsigned seed) : leftSide_(leftSide), rng_(seed) {}

  Controls Decide(const PlayerRecord& me) {
    Controls c;
    float target = BallLive ? Target(me) : Home();
    float dx = target - me.x;
    float deadZone = me.speed;
    c.right = dx > deadZone;
    c.left = dx < -deadZone;
    held_ = (c.right && heldRight_) || (c.left && !heldRight_) ? held_ + 1 : 1;
    heldRight_ = c.right;
    if (BallLive) Act(me, dx, c);
    if (c.hit && hitDown_) c.hit = false;  // a press needs the key up in the frame before
    if (c.jump && jumpDown_) c.jump = false;
    hitDown_ = c.hit;
    jumpDown_ = c.jump;
    return c;
  }

  void NewRally() { aim_ = Uniform(-18, 8); }

 private:
  float Home() const { return leftSide_ ? 150.0f + aim_ : 490.0f - aim_; }
  bool MySide(float x) const { return leftSide_ ? x < kNetLeft : x > kNetRight; }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  bool Chance(float p) { return Uniform(0, 1) < p; }

  // Just behind the ball's landing point, seen from the net.
  float Target(const PlayerRecord& me) {
    float landing = LandingX(me.y - 40);
    if (!MySide(landing)) return Home();
    return leftSide_ ? landing + aim_ : landing - aim_;
  }

  void Act(const PlayerRecord& me, float dx, Controls& c) {
    float bx = Ball.x - me.x, by = me.y - Ball.y;  // by > 0: the ball is above
    if (!me.busy) smashing_ = false;
    if (!me.air && !me.busy && MySide(Ball.x) && std::fabs(bx) < 40 && by > 110 && by < 260 &&
        Ball.vy > 0 && Chance(0.15f))
      c.jump = true;
    int reach = FramesToReach(me);
    if (!me.busy && !c.jump && reach >= 0 && reach <= lead_) {
      c.hit = true;
      smashing_ = me.air && Chance(0.6f);
      lead_ = static_cast<int>(Uniform(0, 27));  // how early the next swing starts: its power
      aim_ = Uniform(-18, 8);
    } else if (!me.busy && !me.air && !c.jump && held_ > 8 && std::fabs(dx) > 90 && Chance(0.3f)) {
      c.hit = true;  // held long: the press dashes
    }
    if (smashing_) TowardNet(c);
  }

  // Frames until the ball meets this player's box where it stands now, or -1.
  static int FramesToReach(const PlayerRecord& me) {
    float x = Ball.x, y = Ball.y, vx = Ball.vx, vy = Ball.vy;
    float half = static_cast<float>(Ball.w / 2);
    for (int step = 0; step < 40; ++step) {
      if (std::fabs(x - me.x) < half + me.w / 2 && std::fabs(y - me.y) < half + me.h / 2) return step;
      x += vx;
      y += vy;
      vy += 0.1f;
      if (x - half < 0 || x + half > 640) vx = -vx;
    }
    return -1;
  }

  void TowardNet(Controls& c) const {
    c.right = leftSide_;
    c.left = !leftSide_;
  }

  bool leftSide_;
  std::mt19937 rng_;
  float aim_ = 0;
  int lead_ = 0;
  bool smashing_ = false;
  int held_ = 0;
  bool heldRight_ = false;
  bool hitDown_ = false, jumpDown_ = false;
};

void AddKeys(const Controls& c, const PlayerKeys& keys, std::vector<int>& out) {
  if (c.left) out.push_back(keys.left);
  if (c.right) out.push_back(keys.right);
  if (c.jump) out.push_back(keys.jump);
  if (c.hit) out.push_back(keys.hit);
}

int PadMask(const Controls& c, const int32_t* buttons) {
  int mask = 0;
  if (c.left) mask |= 1 << buttons[PadLeft];
  if (c.right) mask |= 1 << buttons[PadRight];
  if (c.jump) mask |= 1 << buttons[PadUp];
  if (c.hit) mask |= 1 << buttons[PadDecide];
  return mask;
}

// What the recorder counts, so that a replay is known to cover every kind.
struct Events {
  int hits = 0, smashes = 0, dashes = 0, net = 0, wall = 0, points = 0, jumps = 0;
};

bool DashBegan(const PlayerRecord& p) {
  return (p.action == DashRight || p.action == DashLeft) && p.animFrames == 1;
}

bool AtWall() {
  int half = Ball.w / 2;
  return BallLive && (Ball.x - half < 0 || Ball.x + half > 640);
}

class Counter {
 public:
  void Before() {
    rec::ClearLog();
    netLatch_ = Ball.netLatch;
    score_ = LeftScore + RightScore;
  }
  void After() {
    for (SoundHandle s : rec::SoundsPlayed()) {
      e.hits += s == HitSound;
      e.smashes += s == AttackSound;
      e.jumps += s == JumpSound;
    }
    e.dashes += DashBegan(Player1) + DashBegan(replay::RightPlayer());
    e.net += BallLive && Ball.netLatch && !netLatch_;
    bool wall = AtWall();
    e.wall += wall && !wallBefore_;
    wallBefore_ = wall;
    e.points += LeftScore + RightScore - score_;
  }
  Events e;

 private:
  uint8_t netLatch_ = 0;
  bool wallBefore_ = false;
  int score_ = 0;
};

replay::Input BotInput(Bot& left, Bot* right) {
  replay::Input in;
  AddKeys(left.Decide(Player1), Player1Keys, in.keys);
  if (right) in.pad2 = PadMask(right->Decide(Player2), Pad2Buttons);
  std::sort(in.keys.begin(), in.keys.end());
  return in;
}

void Append(std::vector<replay::Run>& runs, const replay::Input& in) {
  if (!runs.empty() && runs.back().input == in)
    ++runs.back().frames;
  else
    runs.push_back({1, in});
}

// Plays the match with the bots, keeping every frame's input.
replay::Replay Record(const replay::Settings& s, Events& events) {
  replay::Replay r{s, {}, {}};
  replay::StartMatch(s);
  rec::SetLogging(true);  // the counter reads the sounds of each frame
  Bot left(true, s.seed * 2 + 1);
  Bot right(false, s.seed * 2 + 2);
  Counter counter;
  uint64_t checksum = replay::kChecksumStart;
  int frames = 0;
  while (replay::InMatch() && frames < kMaxFrames) {
    if (!BallLive && CountdownFrames == 0) left.NewRally(), right.NewRally();
    replay::Input in = BotInput(left, s.twoPlayers ? &right : nullptr);
    Append(r.runs, in);
    counter.Before();
    replay::PlayFrame(in);
    counter.After();
    checksum = replay::MixFrame(checksum);
    ++frames;
  }
  r.expected = replay::Finish(frames, checksum);
  events = counter.e;
  return r;
}

bool ParseArgs(int argc, char** argv, std::string& out, replay::Settings& s) {
  if (argc < 2) return false;
  out = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--2p") {
      s.twoPlayers = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    int v = std::atoi(argv[++i]);
    if (a == "--seed") s.seed = static_cast<unsigned>(v);
    else if (a == "--level") s.level = v;
    else if (a == "--stage") s.stage = v;
    else if (a == "--player1") s.player1 = v;
    else if (a == "--player2") s.player2 = v;
    else if (a == "--winpoints") s.winPoints = v;
    else return false;
  }
  return true;
}

std::string EventsText(const Events& e) {
  char text[200];
  std::snprintf(text, sizeof text,
                "hits %d smashes %d dashes %d net %d wall %d points %d jumps %d", e.hits,
                e.smashes, e.dashes, e.net, e.wall, e.points, e.jumps);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  replay::Settings s;
  if (!ParseArgs(argc, argv, out, s)) {
    std::fprintf(stderr,
                 "usage: record_replay OUT.txt [--2p] [--seed N] [--level L] [--stage S] "
                 "[--player1 C] [--player2 C] [--winpoints P]\n");
    return 2;
  }
  Events events;
  replay::Replay r = Record(s, events);
  replay::Outcome check = replay::Play(r);
  if (!(check == r.expected)) {
    std::fprintf(stderr, "the recorded input does not play back the same: not written\n");
    return 1;
  }
  std::string comment = "# Quillby match replay (tests/replays/README.md), recorded with:\n#";
  for (int i = 0; i < argc; ++i) comment += std::string(" ") + (i ? argv[i] : "record_replay");
  comment += "\n# events: " + EventsText(events) + "\n";
  std::ofstream(out, std::ios::binary) << replay::Write(r, comment);
  std::printf("%s: scene %d, %d to %d, %d frames, %zu runs\n%s\n", out.c_str(), r.expected.scene,
              r.expected.left, r.expected.right, r.expected.frames, r.runs.size(),
              EventsText(events).c_str());
  bool allKinds = events.hits && events.smashes && events.dashes && events.net && events.wall;
  if (!allKinds) std::printf("warning: some kind of event never happened\n");
  return replay::InMatch() ? 1 : 0;
}
