// Runs the staged game as a player would, under the X server in DISPLAY, with the
// present probe preloaded: times start-up to the logo's and the title's first
// pictures, samples the process's CPU by thread and its memory in the title and
// in a 1P match, and reports the pass intervals and the readout the game showed.
// With --no-probe the game runs as shipped, for memory figures that hold none of
// the probe's own records.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both grid sizes must equal the probe's own: ReadProbe takes exactly 32 x 24 = 768 values from
// each sample line, and SameScene compares them position by position.
constexpr int kGridW = 32;  // as the probe samples
constexpr int kGridH = 24;
constexpr int kChannelTolerance = 24;     // a sample this close counts as the same colour
constexpr double kTitleSamplesOff = 0.04; // share of samples that may differ on the title
constexpr double kDesignedPauseMs = 1000; // a pass this long holds the pause after a point
constexpr double kVsIntroSeconds = 8.6;   // 460 passes and a margin
constexpr size_t kRateWindow = 50;        // passes per readout value

struct Options {
  std::string game, probe, readoutOffset, titleRef, probeOut;
  // With matchSeconds left at 0 the run ends after the title phase and no keys are pressed.
  double titleSeconds = 2, matchSeconds = 0;
  bool noProbe = false;
};

// Reads the same monotonic clock as the probe, so stamps taken in the two processes can be
// subtracted from each other.
int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// ---- The process, its threads and its memory ---------------------------------------

struct ThreadTicks {
  std::string name;
  long ticks = 0;
  long long runNs = -1;  // time on a CPU from schedstat, finer than the ticks; -1 if not known
};

// utime + stime of one /proc stat file, and the name in its parentheses.
bool ReadStat(const std::string& path, ThreadTicks* out) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  // A thread name may itself hold spaces or parentheses, so it runs from the first opening one to
  // the last closing one.
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  out->name = line.substr(open + 1, close - open - 1);
  // Skips the closing parenthesis and the space after it, so the next field read is number 3, the
  // state.
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 13; ++i) rest >> field;  // state .. cmajflt
  long utime = 0, stime = 0;
  rest >> utime >> stime;
  out->ticks = utime + stime;
  return true;
}

// Takes one snapshot of the per-thread counters, keyed and ordered by thread id. The map is empty
// when the process's task folder can't be opened.
std::map<int, ThreadTicks> Threads(pid_t pid) {
  std::map<int, ThreadTicks> threads;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return threads;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    ThreadTicks t;
    // A thread can end between the folder listing and this read; it is then left out of the
    // snapshot.
    if (!ReadStat(dir + "/" + e->d_name + "/stat", &t)) continue;
    // If schedstat can't be opened, the extraction leaves runNs at -1, which sends ReportCpu back
    // to the ticks.
    std::ifstream(dir + "/" + e->d_name + "/schedstat") >> t.runNs;
    threads[std::atoi(e->d_name)] = t;
  }
  closedir(d);
  return threads;
}

// The key includes its colon and must start the line; atol then skips the padding and stops before
// the unit. Returns -1 when the process or the key is not there.
long StatusKb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

// Two snapshots around a stretch of running time. The counters are running totals since each
// thread began, so only the difference between after and before says anything about the phase.
struct Phase {
  std::string name;
  int64_t startNs = 0, endNs = 0;
  std::map<int, ThreadTicks> before, after;
  long rssKb = 0;
};

void BeginPhase(Phase& p, pid_t pid, const char* name) {
  p.name = name;
  // Here and in EndPhase the stamp follows the snapshot, so the time spent walking /proc shifts
  // both ends alike and largely cancels out.
  p.before = Threads(pid);
  p.startNs = NowNs();
}

void EndPhase(Phase& p, pid_t pid) {
  p.after = Threads(pid);
  p.endNs = NowNs();
  p.rssKb = StatusKb(pid, "VmRSS:");
}

// ---- The window --------------------------------------------------------------------

Window FindWindowOf(Display* dpy, Window w, pid_t pid, Atom pidAtom) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success && data) {
    // Xlib hands back 32-bit properties as an array of long, even where long has 64 bits, so the
    // value must be read as one.
    const long found = count ? *reinterpret_cast<long*>(data) : 0;
    XFree(data);
    if (found == pid) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window hit = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    // Searches depth first and stops at the first match, as hit becomes nonzero.
    for (unsigned i = 0; i < n && !hit; ++i) hit = FindWindowOf(dpy, children[i], pid, pidAtom);
    if (children) XFree(children);
  }
  return hit;
}

// Polls 1000 times with 10 ms between tries, so it gives up after a little over 10 seconds and
// returns 0.
Window WaitWindow(Display* dpy, pid_t pid) {
  const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
  for (int i = 0; i < 1000; ++i) {
    if (Window w = FindWindowOf(dpy, DefaultRootWindow(dpy), pid, pidAtom)) return w;
    Sleep(0.01);
  }
  return 0;
}

// No window manager runs, so the keyboard is given to the game's window by hand.
void PressKey(Display* dpy, Window w, const char* key) {
  XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
  // xdotool is a separate X client, so the server must have handled the focus change before it
  // sends the key.
  XSync(dpy, False);
  const std::string down = std::string("xdotool keydown ") + key, up = std::string("xdotool keyup ") + key;
  if (std::system(down.c_str()) != 0) std::fprintf(stderr, "game_run: xdotool failed\n");
  // The key is held for 80 ms so that a loop that polls the keyboard finds it down in some pass;
  // the wait after the release keeps successive presses apart.
  Sleep(0.08);
  if (std::system(up.c_str()) != 0) std::fprintf(stderr, "game_run: xdotool failed\n");
  Sleep(0.25);
}

// Sends the close request a window manager would send, so the game can end by itself. The probe
// writes its record from a destructor at exit, which a killed process would never run.
void CloseWindow(Display* dpy, Window w) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &event);
  // Without this the request could stay in Xlib's output buffer while main blocks in waitpid.
  XSync(dpy, False);
}

// ---- The probe's record and the title's reference -------------------------------------

struct Record {
  std::vector<int64_t> ns;  // pictures put on the window
  // Parallel to ns; the probe stores -1 when it was given no readout offset.
  std::vector<double> readout;
  std::vector<int64_t> passStarts;
  // ReportStartup takes samples[i] as the picture stamped ns[i]. The probe samples at most the
  // first 4000 pictures, so this can be shorter than ns.
  std::vector<std::vector<uint32_t>> samples;
};

// Rebuilds the lists in file order; the index on each line is read only to step past it. A file
// that can't be opened gives an empty record.
Record ReadProbe(const std::string& path) {
  Record r;
  std::ifstream in(path);
  std::string tag;
  while (in >> tag) {
    size_t index;
    in >> index;
    if (tag == "P") {
      long long ns;
      double readout;
      in >> ns >> readout;
      r.ns.push_back(ns);
      r.readout.push_back(readout);
    } else if (tag == "Q") {
      long long ns;
      in >> ns;
      r.passStarts.push_back(ns);
    } else {
      std::vector<uint32_t> grid(kGridW * kGridH);
      // The hex flag stays set on the stream, so it is switched back before the next decimal index
      // or time is read.
      for (uint32_t& v : grid) in >> std::hex >> v >> std::dec;
      r.samples.push_back(grid);
    }
  }
  return r;
}

// Reduces the reference picture to the grid the probe records. If the picture can't be read the
// result is empty, which SameScene never accepts.
std::vector<uint32_t> ReferenceSamples(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // On a little-endian machine these bytes read as 0xAARRGGBB; the mask below then drops alpha, as
  // the probe's mask drops the top byte.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  std::vector<uint32_t> grid;
  for (int gy = 0; gy < kGridH; ++gy)
    for (int gx = 0; gx < kGridW; ++gx) {
      // Takes the centre of each grid cell by the probe's formula, so the picture and the window
      // may differ in size. At a width of 640, column 0 reads x = 10 and column 31 reads x = 630.
      const unsigned x = (2 * gx + 1) * image.width / (2 * kGridW), y = (2 * gy + 1) * image.height / (2 * kGridH);
      grid.push_back(pixels[size_t(y) * image.width + x] & 0xFFFFFFu);
    }
  return grid;
}

// Of 768 samples 4% is 30.72, so 30 may differ and 31 may not. A channel difference of 24 still
// counts as equal; 25 does not.
bool SameScene(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  size_t off = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > kChannelTolerance) {
        ++off;
        // A sample that is off in several channels counts once.
        break;
      }
  return double(off) <= kTitleSamplesOff * double(a.size());
}

// Returns -1 when the file can't be opened or gives no duration; main turns that into a wait of
// zero, while the report prints it as it is.
double MovieSeconds(const std::string& path) {
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return -1;
  double seconds = -1;
  if (avformat_find_stream_info(ctx, nullptr) >= 0 && ctx->duration > 0) seconds = double(ctx->duration) / AV_TIME_BASE;
  avformat_close_input(&ctx);
  return seconds;
}

// ---- The report ----------------------------------------------------------------------------

double Ms(int64_t ns) { return double(ns) / 1e6; }

// Relies on the order of the pictures: number 0 is taken as the loading screen and number 1 as the
// logo's first, so the search for the title starts at 2.
void ReportStartup(const Record& r, int64_t startNs, const std::vector<uint32_t>& title, const Options& o) {
  if (r.ns.size() < 2) {
    std::printf("startup_error=too few pictures\n");
    return;
  }
  std::printf("loading_screen_ms=%.1f\n", Ms(r.ns[0] - startNs));
  std::printf("logo_first_frame_ms=%.1f\n", Ms(r.ns[1] - startNs));
  std::printf("logo_seconds=%.3f\n", MovieSeconds(o.game + "/dat/movie/logo.wmv"));
  for (size_t i = 2; i < r.samples.size(); ++i)
    if (SameScene(r.samples[i], title)) {
      std::printf("title_first_frame_ms=%.1f\n", Ms(r.ns[i] - startNs));
      // The logo's pictures are numbers 1 to i - 1: a title found at i = 100 means 99 of them.
      std::printf("logo_pictures=%zu\n", i - 1);
      return;
    }
  std::printf("startup_error=the title never showed\n");
}

// Shares are of one core, so several busy threads can add up to more than 100%. With 100 ticks a
// second, 150 ticks over a 2-second phase are 1.5 / 2, or 75%.
void ReportCpu(const Phase& p) {
  const double wall = double(p.endNs - p.startNs) / 1e9, tick = double(sysconf(_SC_CLK_TCK));
  double total = 0, others = 0, busiestOther = 0;
  std::string busiestName = "-";
  // The map is ordered, so its first key is the lowest thread id, taken as the main thread.
  const int mainTid = p.before.empty() ? 0 : p.before.begin()->first;
  for (const auto& [tid, after] : p.after) {
    auto before = p.before.find(tid);
    // A thread that started during the phase has no earlier entry and counts from zero.
    const double share = double(after.ticks - (before == p.before.end() ? 0 : before->second.ticks)) / tick / wall;
    total += share;
    if (tid == mainTid) continue;
    others += share;
    if (share > busiestOther) {
      busiestOther = share;
      busiestName = after.name;
    }
  }
  std::printf("%s_cpu_percent=%.1f\n", p.name.c_str(), 100 * total);
  std::printf("%s_other_threads_cpu_percent=%.1f\n", p.name.c_str(), 100 * others);
  std::printf("%s_busiest_other_thread=%s:%.1f\n", p.name.c_str(), busiestName.c_str(), 100 * busiestOther);
  std::printf("%s_threads=%zu\n", p.name.c_str(), p.after.size());
  // The audio device's thread runs the mixer; the music feeder decodes the track
  // ahead of it. Both use little, so their time is read to the nanosecond.
  for (const auto& [key, prefix] : {std::pair{"audio_thread", "SDLAudio"}, std::pair{"music_feeder", "QuillbyMusic"}}) {
    double share = 0;
    for (const auto& [tid, after] : p.after) {
      // Matched by prefix, since the kernel cuts thread names to 15 characters; the shares of
      // several matching threads are added up.
      if (after.name.rfind(prefix, 0) != 0) continue;
      auto before = p.before.find(tid);
      const long long from = before == p.before.end() ? 0 : before->second.runNs;
      // Nanoseconds are used only if both snapshots have them; otherwise the coarser ticks stand
      // in.
      share += after.runNs >= 0 && from >= 0 ? double(after.runNs - from) / 1e9 / wall
                                             : double(after.ticks - (before == p.before.end() ? 0 : before->second.ticks)) / tick / wall;
    }
    std::printf("%s_%s_cpu_percent=%.2f\n", p.name.c_str(), key, 100 * share);
  }
  std::printf("%s_rss_mb=%.1f\n", p.name.c_str(), double(p.rssKb) / 1024);
  std::string names;
  for (const auto& [tid, t] : p.after) names += (names.empty() ? "" : ",") + t.name;
  std::printf("%s_thread_names=%s\n", p.name.c_str(), names.c_str());
}

struct Intervals {
  std::vector<double> ms;
  std::vector<size_t> at;  // the index of each interval's later stamp
  int pauses = 0;
};

// Intervals between stamps of the phase, with the designed pause after a point
// and the pass that follows it (its wait is already over) set apart.
Intervals PhaseIntervals(const std::vector<int64_t>& ns, const Phase& p) {
  Intervals out;
  size_t lastPause = 0;
  for (size_t i = 1; i < ns.size(); ++i) {
    // Both stamps must lie within the phase, so an interval across either edge is dropped.
    if (ns[i - 1] < p.startNs || ns[i] > p.endNs) continue;
    const double ms = Ms(ns[i] - ns[i - 1]);
    // Stamps at 0, 16, 1100, 1102 and 1118 ms give intervals of 16, 1084, 2 and 16: the 1084 is
    // counted as a pause, the 2 after it is skipped, and both 16s are kept.
    if (ms >= kDesignedPauseMs) {
      ++out.pauses;
      lastPause = i;
      continue;
    }
    // lastPause starts at 0, so without the check on pauses the very first interval would be taken
    // for one that follows a pause.
    if (out.pauses > 0 && i == lastPause + 1) continue;
    out.ms.push_back(ms);
    out.at.push_back(i);
  }
  return out;
}

// Takes its own copy because it sorts. For an even count the median is the upper of the two middle
// values. An empty list prints nothing.
void ReportIntervals(const std::string& name, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::printf("%s_count=%zu\n", name.c_str(), ms.size());
  std::printf("%s_median_ms=%.3f\n", name.c_str(), ms[ms.size() / 2]);
  std::printf("%s_min_ms=%.3f\n", name.c_str(), ms.front());
  std::printf("%s_max_ms=%.3f\n", name.c_str(), ms.back());
  std::printf("%s_over_20ms=%zu\n", name.c_str(),
              size_t(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 20; })));
}

// Pass intervals (pass start to pass start), picture intervals, and the readout
// shown outside the two rate windows that hold a designed pause (they read low).
void ReportPacing(const Record& r, const Phase& p) {
  ReportIntervals(p.name + "_interval", PhaseIntervals(r.passStarts, p).ms);
  const Intervals pictures = PhaseIntervals(r.ns, p);
  ReportIntervals(p.name + "_picture_interval", pictures.ms);
  std::printf("%s_designed_pauses=%d\n", p.name.c_str(), pictures.pauses);
  std::vector<double> readouts;
  for (size_t i = 0; i < r.ns.size(); ++i) {
    // Drops pictures outside the phase and readouts that are unknown or still zero.
    if (r.ns[i] < p.startNs || r.ns[i] > p.endNs || r.readout[i] <= 0) continue;
    bool nearPause = false;
    // Looks back over two windows of 50: picture 250 is checked from the interval ending at 150 up
    // to its own. Early pictures start at 1, as each interval needs a stamp before it.
    for (size_t k = i > 2 * kRateWindow ? i - 2 * kRateWindow : 1; k <= i && !nearPause; ++k)
      nearPause = Ms(r.ns[k] - r.ns[k - 1]) >= kDesignedPauseMs;
    if (!nearPause) readouts.push_back(r.readout[i]);
  }
  if (readouts.empty()) return;
  std::sort(readouts.begin(), readouts.end());
  std::printf("%s_readout_min=%.1f\n%s_readout_max=%.1f\n", p.name.c_str(), readouts.front(), p.name.c_str(),
              readouts.back());
}

// ---- The run ----------------------------------------------------------------------------------

pid_t Launch(const Options& o) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Only the child changes folder, so a relative probe-out path would name a different file there
  // than the one ReadProbe opens here. _exit leaves without running the exit handlers or flushing
  // the buffers inherited from the parent.
  if (chdir(o.game.c_str()) != 0) _exit(127);
  if (!o.noProbe) {
    // Set after the fork, so the probe is loaded into the game and not into this program or
    // xdotool.
    setenv("LD_PRELOAD", o.probe.c_str(), 1);
    setenv("QUILLBY_PROBE_OUT", o.probeOut.c_str(), 1);
    setenv("QUILLBY_PROBE_READOUT_OFFSET", o.readoutOffset.c_str(), 1);
  }
  // The final 0 keeps an audio driver the caller has already chosen.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  execl("./quillby", "./quillby", static_cast<char*>(nullptr));
  // Reached only if execl failed; main then finds no window.
  _exit(127);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--no-probe") {
      o.noProbe = true;
      // The loop steps by two for a key and its value; this flag has no value, so one step is
      // taken back.
      --i;
      continue;
    }
    // A last key without a value ends the parsing and keeps its default; an unknown key is passed
    // over together with its value.
    if (i + 1 >= argc) break;
    const std::string value = argv[i + 1];
    if (key == "--game") o.game = value;
    else if (key == "--probe") o.probe = value;
    else if (key == "--readout-offset") o.readoutOffset = value;
    else if (key == "--title-ref") o.titleRef = value;
    else if (key == "--probe-out") o.probeOut = value;
    else if (key == "--title-seconds") o.titleSeconds = std::atof(value.c_str());
    else if (key == "--match-seconds") o.matchSeconds = std::atof(value.c_str());
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  if (o.game.empty() || (!o.noProbe && (o.probe.empty() || o.probeOut.empty()))) {
    std::fprintf(stderr,
                 "usage: %s --game DIR (--probe LIB --probe-out FILE [--readout-offset HEX] [--title-ref PNG]"
                 " | --no-probe) [--title-seconds S] [--match-seconds S]\n", argv[0]);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "game_run: no X display\n");
    return 1;
  }
  const double logo = std::max(MovieSeconds(o.game + "/dat/movie/logo.wmv"), 0.0);
  // Taken before the fork, so the start-up times include creating the process and loading its
  // libraries.
  const int64_t startNs = NowNs();
  const pid_t pid = Launch(o);
  const Window w = WaitWindow(dpy, pid);
  if (!w) {
    kill(pid, SIGKILL);
    std::fprintf(stderr, "game_run: the game showed no window\n");
    return 1;
  }
  Sleep(logo + 0.5);  // the logo plays out and the title settles
  Phase title, match;
  BeginPhase(title, pid, "title");
  Sleep(o.titleSeconds);
  EndPhase(title, pid);
  if (o.matchSeconds > 0) {
    for (const char* key : {"Return", "Return", "Return"}) PressKey(dpy, w, key);  // 1P, level, character
    Sleep(kVsIntroSeconds);
    BeginPhase(match, pid, "match");
    Sleep(o.matchSeconds);
    EndPhase(match, pid);
  }
  // Must be read while the game still runs, because an exited process no longer reports its
  // memory.
  std::printf("peak_rss_mb=%.1f\n", double(StatusKb(pid, "VmHWM:")) / 1024);
  CloseWindow(dpy, w);
  int status = 0;
  // Waits until the game has fully ended, by which time the probe has written the file that
  // ReadProbe opens below.
  waitpid(pid, &status, 0);
  // Prints -1 when a signal ended the game.
  std::printf("exit_code=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  XCloseDisplay(dpy);

  // Without the probe there are no picture or pass stamps, so only the figures from /proc are
  // reported.
  if (o.noProbe) {
    ReportCpu(title);
    if (o.matchSeconds > 0) ReportCpu(match);
    return 0;
  }
  const Record record = ReadProbe(o.probeOut);
  ReportStartup(record, startNs, ReferenceSamples(o.titleRef), o);
  ReportCpu(title);
  ReportPacing(record, title);
  if (o.matchSeconds > 0) {
    ReportCpu(match);
    ReportPacing(record, match);
  }
  return 0;
}
