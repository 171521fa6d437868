// Graph::makeColor: a random run of hexadecimal digits for a chart colour. Every digit is
// one of 4-9 or A-F with letters and figures equally likely, so "#" + six of them is never a
// very dark colour.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "component/graph.h"
#include "platform/convert.h"

namespace orvo {
namespace {

// A generator seeded afresh from the high-resolution clock. The per-process call count is
// mixed in so that two calls within the same clock tick still draw different runs.
std::mt19937_64 freshGenerator() {
  static std::atomic<uint64_t> calls{0};
  uint64_t tick =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  uint64_t call = calls.fetch_add(1, std::memory_order_relaxed);
  std::seed_seq seed{static_cast<uint32_t>(tick), static_cast<uint32_t>(tick >> 32),
                     static_cast<uint32_t>(call), static_cast<uint32_t>(call >> 32)};
  return std::mt19937_64(seed);
}

// A number in [0, 1) from the top 53 bits of one draw (never 1.0).
double unitDraw(std::mt19937_64& generator) {
  return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

}  // namespace

Variant Graph::makeColor(Variant maxLen) {
  int32_t length = CLng(maxLen);
  std::mt19937_64 generator = freshGenerator();
  std::string digits;
  if (length > 0) digits.reserve(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) {
    int low = static_cast<int>(unitDraw(generator) * 2) == 0 ? 'A' : '4';
    digits.push_back(static_cast<char>(static_cast<int>(unitDraw(generator) * 6) + low));
  }
  return Variant(std::move(digits));
}

}  // namespace orvo
