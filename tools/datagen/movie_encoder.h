// Writes a movie as ASF with Windows Media Video 8 pictures and Windows Media
// Audio 2 sound, the same bytes on every run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MovieSpec {
  int width = 640;             // pixels, even
  int height = 480;            // pixels, even
  int fps = 25;                // frames per second
  int frameCount = 0;          // frames to paint and encode
  int audioRate = 44100;       // sound samples per second (at most 48000)
  int audioChannels = 2;       // 1 or 2
  int videoBitRate = 2000000;  // bits per second
  int audioBitRate = 128000;   // bits per second
};

// Paints one frame into argb (0xAARRGGBB, row by row, pitchPixels apart).
using PaintFrame = std::function<void(int frame, uint32_t* argb, int pitchPixels)>;

// Encodes spec.frameCount painted frames and the sound (interleaved 16-bit,
// spec.audioChannels per frame; empty for a silent movie with no sound track)
// into path. False, with the reason on stderr, if anything failed.
bool EncodeMovie(const std::string& path, const MovieSpec& spec, const PaintFrame& paintFrame,
                 const std::vector<int16_t>& interleavedAudio);
