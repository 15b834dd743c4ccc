// Opening and reading the game's data files (pictures, sounds, music, movies)
// safely: never blocking, regular files only, one descriptor, bounded size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform_files {

// Opens path for reading without blocking (a FIFO or device never stalls the
// game) and keeps it only if it is a regular file of at most maxBytes. Returns
// the descriptor, blocking mode restored, and its size in *size; -1 otherwise.
// The caller closes it.
int OpenRegularFile(const char* path, size_t maxBytes, uint64_t* size);

// Reads a regular file of at most maxBytes whole from one descriptor. False,
// with out empty, for a missing or non-regular file, one too large, a read
// error, or memory that cannot be had.
bool ReadRegularFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out);

}  // namespace platform_files
