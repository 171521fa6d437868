// Graph::makeColor: a random run of hexadecimal digits for a chart colour. Every digit is
// one of 4-9 or A-F with letters and figures equally likely, so "#" + six of them is never a
// very dark colour.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "component/graph.h"
#include "platform/convert.h"

namespace orvo {
namespace {

// SplitMix64: a small generator whose whole state is one 64-bit word.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t operator()() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

// A generator seeded from the high-resolution clock. The per-process count of seeds is mixed
// in so that two threads seeded within the same clock tick still draw different runs.
SplitMix64 freshGenerator() {
  static std::atomic<uint64_t> seeds{0};
  uint64_t tick =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  uint64_t seed = seeds.fetch_add(1, std::memory_order_relaxed);
  SplitMix64 mix(tick ^ (seed * 0xD1B54A32D192ED03ull));
  return SplitMix64(mix());
}

// The thread's generator, seeded on the thread's first call: charts of many rows call
// makeColor once per row, and every call goes on drawing from where the last one stopped, so
// consecutive runs differ without reading the clock each time.
SplitMix64& threadGenerator() {
  thread_local SplitMix64 generator = freshGenerator();
  return generator;
}

// One digit from one draw: its top bit chooses between the letters and the figures, its low
// 32 bits one of the six of them, each equally likely.
char digitOf(uint64_t draw) {
  const char first = (draw >> 63) == 0 ? 'A' : '4';
  return static_cast<char>(first + static_cast<int>(((draw & 0xFFFFFFFFull) * 6) >> 32));
}

}  // namespace

Variant Graph::makeColor(const Variant& maxLen) {
  // Positions 1 to maxLen: a fractional length counts the whole positions up to it. A
  // length beyond the 32-bit range overflows rather than running out of memory.
  const double limit = std::floor(CDbl(maxLen));
  const int32_t length = limit < 1 ? 0 : CLng(Variant(limit));
  SplitMix64& generator = threadGenerator();
  std::string digits;
  if (length > 0) digits.reserve(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) digits.push_back(digitOf(generator()));
  return Variant(std::move(digits));
}

}  // namespace orvo
