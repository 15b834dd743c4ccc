// The one budget for all decoded data the game holds at once (pictures, sounds
// and music): a load that would pass it fails as a missing file does.
#pragma once
#include <cstddef>

namespace platform_budget {

// Eight times the shipped data tree's decoded size (about 40 MB), so any
// reasonable replacement art fits, while hostile files cannot take gigabytes.
constexpr size_t kDecodedDataBudget = size_t(320) << 20;

// Takes bytes from the budget; false, taking nothing, if that would pass it.
// Safe from any thread.
bool ReserveDecoded(size_t bytes);
void ReleaseDecoded(size_t bytes);  // gives back what a reservation took
size_t DecodedInUse();              // bytes reserved now

}  // namespace platform_budget
