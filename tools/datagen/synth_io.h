// Writing the synthesiser's output to the game's files (16-bit WAV, Ogg Vorbis)
// and running independent pieces of generation side by side.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace synth {

// A RIFF/WAVE file of 16-bit PCM at kSampleRate; samples interleaved.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels);

// An Ogg Vorbis file of interleaved 16-bit stereo samples at kSampleRate, at a
// VBR quality (-0.1 to 1). The stream's serial number is fixed, so the bytes
// are the same on every run.
void WriteOgg(const std::string& path, const std::vector<int16_t>& stereo, float quality,
              const std::string& title);

// Creates the folder and its parents.
void MakeFolders(const std::string& path);

// Runs every job on its own thread and waits for all; the first failure is
// rethrown once all have finished.
void RunInParallel(const std::vector<std::function<void()>>& jobs);

}  // namespace synth
