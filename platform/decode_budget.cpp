// The decoded-data budget: one atomic count shared by the loaders and their workers.
#include "platform/decode_budget.h"

#include <atomic>

namespace platform_budget {
namespace {

std::atomic<size_t> g_inUse{0};  // bytes reserved by live decoded pictures, sounds and music

}  // namespace

bool ReserveDecoded(size_t bytes) {
  size_t now = g_inUse.load(std::memory_order_relaxed);
  do {
    if (bytes > kDecodedDataBudget - now) return false;
  } while (!g_inUse.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return true;
}

void ReleaseDecoded(size_t bytes) { g_inUse.fetch_sub(bytes, std::memory_order_relaxed); }

size_t DecodedInUse() { return g_inUse.load(std::memory_order_relaxed); }

}  // namespace platform_budget
