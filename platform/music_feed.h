// Streamed music: a feeder thread decodes each playing track into a small ring
// ahead of the mixer, which only ever copies from the ring and never waits on a decode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sound_decode.h"

namespace platform_music {

class Track;  // a streamed track's file, its ring, and the feeder's decoder for it

// A track whose check found passFrames frames, the first leadFrames of which the
// mixer takes from its own copy. Null if memory cannot be had.
std::shared_ptr<Track> NewTrack(platform_internal::SoundBytes bytes, int outputRate, size_t passFrames,
                                size_t leadFrames);
// From the game thread. Start empties the ring and has the feeder decode the
// track from the lead's end on (again at each loop); false if it cannot.
bool StartTrack(const std::shared_ptr<Track>& track, bool loop);
void HaltTrack(Track& track);  // the feeder lets the track go and frees its decoder

// From the mixer: adds up to frames frames from the ring to acc (interleaved
// stereo) and says how many; fewer when the feeder is behind.
size_t TakeTrack(Track& track, int32_t* acc, size_t frames);
bool TrackFailed(Track& track);  // the feeder could not decode on: the ring stays empty

void StopFeeder();  // ends the feeder thread; closing the sound calls it
// Waits until every playing track's ring holds at least half a ring (or the
// rest of its play); false after a long time. For tests, which mix by hand.
bool WaitTracksFed();

}  // namespace platform_music
