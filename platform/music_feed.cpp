// The feeder thread and the rings it fills. Every ring is under one mutex, held
// by the mixer only to copy frames out and by the feeder only to copy frames in;
// decoding, and opening and freeing decoders, happen outside it.
#include "platform/music_feed.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace platform_music {

using platform_internal::TrackDecoder;
using Step = TrackDecoder::Step;

namespace {

constexpr size_t kChannels = 2;
constexpr size_t kRingFrames = platform_internal::kTrackRingFrames;
// A ring is topped up once half of it has played, leaving the feeder half a
// second to be scheduled and decode what comes next (about a millisecond).
constexpr size_t kRefillRoom = kRingFrames / 2;
// A test waiting for the rings gives up after this, rather than hang.
constexpr auto kFedWait = std::chrono::seconds(30);

}  // namespace

class Track {
 public:
  Track(platform_internal::SoundBytes b, int rate, size_t pass, size_t lead)
      : bytes(std::move(b)), outputRate(rate), passFrames(pass), leadFrames(lead) {}

  // Fixed at creation.
  const platform_internal::SoundBytes bytes;
  const int outputRate;
  const size_t passFrames;
  const size_t leadFrames;

  // Under gMutex.
  std::vector<int16_t> ring;  // kRingFrames stereo frames while it plays
  size_t head = 0;            // the frame the mixer takes next
  size_t count = 0;           // frames in the ring
  uint64_t generation = 0;    // each start and halt begins a new one
  bool playing = false;
  bool loop = false;
  bool done = false;    // a play once has been decoded to its end
  bool failed = false;  // the decode broke off: nothing more comes
  bool busy = false;    // the feeder is decoding it outside the lock

  // The feeder's own: it touches them under the lock or while busy; a halt frees
  // them only when the feeder is not busy with them.
  std::unique_ptr<TrackDecoder> decoder;
  uint64_t decoderGeneration = 0;  // the generation pending and skip belong to
  std::vector<int16_t> pending;    // decoded, not yet in the ring
  size_t pendingAt = 0;            // frames of pending already moved on
  size_t skip = 0;                 // frames still to drop: the lead, which the mixer has
  bool passEnded = false;          // the decoder reached the end of a pass and was freed
};

namespace {

std::mutex gMutex;               // every track's ring and play state, and the lists below
std::condition_variable gWake;   // the feeder waits here for a ring to fill
std::condition_variable gFed;    // WaitTracksFed waits here
std::vector<std::shared_ptr<Track>> gPlaying;  // the tracks the feeder serves
std::thread gFeeder;             // started by the first track to play; only the game thread starts or joins it
bool gStopping = false;

bool Wants(const Track& t) { return t.playing && !t.failed && !t.done && t.count < kRingFrames; }
bool Hungry(const Track& t) { return Wants(t) && kRingFrames - t.count >= kRefillRoom; }
size_t PendingFrames(const Track& t) { return t.pending.size() / kChannels - t.pendingAt; }

std::shared_ptr<Track> FindHungry() {
  for (const std::shared_ptr<Track>& t : gPlaying)
    if (Hungry(*t)) return t;
  return nullptr;
}

void MovePending(Track& t) {
  const size_t n = std::min(PendingFrames(t), kRingFrames - t.count);
  for (size_t moved = 0; moved < n;) {
    const size_t at = (t.head + t.count) % kRingFrames, run = std::min(n - moved, kRingFrames - at);
    std::copy_n(t.pending.data() + (t.pendingAt + moved) * kChannels, run * kChannels, t.ring.data() + at * kChannels);
    t.count += run;
    moved += run;
  }
  t.pendingAt += n;
  gFed.notify_all();
}

// Without the lock: the next piece of the track into pending, a new decoder at
// each pass's start, and the decoder freed the moment its pass ends.
Step DecodePiece(Track& t, bool fresh) {
  try {
    if (fresh || !t.decoder) {
      t.decoder.reset();
      t.decoder = TrackDecoder::Open(t.bytes, t.outputRate, t.passFrames);
      t.passEnded = false;
      if (!t.decoder) return Step::kFail;
    }
    t.pending.clear();
    t.pendingAt = 0;
    const Step step = t.decoder->Next(t.pending);
    const size_t skipped = std::min(t.skip, t.pending.size() / kChannels);
    t.pendingAt = skipped;
    t.skip -= skipped;
    if (step != Step::kMore) t.decoder.reset();
    t.passEnded = step == Step::kEnd;
    return step;
  } catch (const std::bad_alloc&) {
    t.decoder.reset();
    return Step::kFail;
  }
}

// One step of feeding t, entered and left with the lock held.
void FeedOnce(Track& t, std::unique_lock<std::mutex>& lock) {
  const uint64_t generation = t.generation;
  const bool fresh = t.decoderGeneration != generation;
  if (fresh) {
    t.pending.clear();
    t.pendingAt = 0;
    t.skip = t.leadFrames;
    t.passEnded = false;
    t.decoderGeneration = generation;
  }
  if (PendingFrames(t) > 0) return MovePending(t);
  if (t.passEnded && !t.loop) {
    t.done = true;
    return;
  }
  t.busy = true;
  lock.unlock();
  const Step step = DecodePiece(t, fresh);
  lock.lock();
  t.busy = false;
  if (t.generation != generation) {  // started again or halted meanwhile
    std::unique_ptr<TrackDecoder> stale = std::move(t.decoder);
    t.pending.clear();
    lock.unlock();
    stale.reset();
    lock.lock();
    return;
  }
  if (step == Step::kFail) {
    t.failed = true;
    return;
  }
  MovePending(t);
}

void FeedLoop() {
  pthread_setname_np(pthread_self(), "QuillbyMusic");
  std::unique_lock lock(gMutex);
  std::shared_ptr<Track> track;
  while (!gStopping) {
    // A ring once begun is filled up before the next hungry one is looked for.
    if (!track || !Wants(*track)) track = FindHungry();
    if (!track) {
      gFed.notify_all();
      gWake.wait(lock);
      continue;
    }
    FeedOnce(*track, lock);
  }
}

}  // namespace

std::shared_ptr<Track> NewTrack(platform_internal::SoundBytes bytes, int outputRate, size_t passFrames,
                                size_t leadFrames) {
  try {
    return std::make_shared<Track>(std::move(bytes), outputRate, passFrames, std::min(leadFrames, passFrames));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool StartTrack(const std::shared_ptr<Track>& track, bool loop) {
  try {
    std::vector<int16_t> ring;
    if (track->ring.empty()) ring.resize(kRingFrames * kChannels);
    {
      std::lock_guard lock(gMutex);
      if (std::find(gPlaying.begin(), gPlaying.end(), track) == gPlaying.end()) gPlaying.push_back(track);
      if (!ring.empty()) track->ring.swap(ring);
      ++track->generation;
      track->head = track->count = 0;
      track->playing = true;
      track->loop = loop;
      track->done = track->failed = false;
    }
    if (!gFeeder.joinable()) gFeeder = std::thread(FeedLoop);
  } catch (const std::exception&) {  // no memory, or no thread to feed it
    HaltTrack(*track);
    return false;
  }
  gWake.notify_one();
  return true;
}

void HaltTrack(Track& t) {
  std::unique_ptr<TrackDecoder> spent;
  std::vector<int16_t> ring, pending;
  {
    std::lock_guard lock(gMutex);
    ++t.generation;
    t.playing = false;
    t.head = t.count = 0;
    ring.swap(t.ring);
    gPlaying.erase(std::remove_if(gPlaying.begin(), gPlaying.end(),
                                  [&](const std::shared_ptr<Track>& p) { return p.get() == &t; }),
                   gPlaying.end());
    if (!t.busy) {  // else the feeder frees them when it sees the new generation
      spent = std::move(t.decoder);
      pending.swap(t.pending);
      t.pendingAt = 0;
    }
  }
}

size_t TakeTrack(Track& t, int32_t* acc, size_t frames) {
  size_t n = 0;
  bool wake = false;
  {
    std::lock_guard lock(gMutex);
    n = std::min(frames, t.count);
    for (size_t i = 0; i < n * kChannels; ++i) acc[i] += t.ring[(t.head * kChannels + i) % (kRingFrames * kChannels)];
    t.head = (t.head + n) % kRingFrames;
    t.count -= n;
    wake = Hungry(t);
  }
  if (wake) gWake.notify_one();
  return n;
}

bool TrackFailed(Track& t) {
  std::lock_guard lock(gMutex);
  return t.failed;
}

void StopFeeder() {
  {
    std::lock_guard lock(gMutex);
    gStopping = true;
  }
  gWake.notify_all();
  if (gFeeder.joinable()) gFeeder.join();
  std::vector<std::shared_ptr<Track>> tracks;
  std::lock_guard lock(gMutex);
  gStopping = false;
  tracks.swap(gPlaying);
  for (const std::shared_ptr<Track>& t : tracks) t->playing = false;
}

bool WaitTracksFed() {
  std::unique_lock lock(gMutex);
  return gFed.wait_for(lock, kFedWait, [] { return FindHungry() == nullptr; });
}

}  // namespace platform_music
