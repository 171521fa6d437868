// Graph::makeColor: a random run of hexadecimal digits for a chart colour. Every digit is
// one of 4-9 or A-F with letters and figures equally likely, so "#" + six of them is never a
// very dark colour. The digits come from the thread's clock-seeded generator, or, once a chart
// id is given (seedColours), from one seeded by that id and the row or series number.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "component/graph.h"
#include "platform/convert.h"

namespace orvo {
namespace {

// One step of SplitMix64, a small generator whose whole state is one 64-bit word.
uint64_t nextDraw(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A state seeded from the high-resolution clock. The per-process count of seeds is mixed in
// so that two threads seeded within the same clock tick still draw different runs.
uint64_t freshState() {
  static std::atomic<uint64_t> seeds{0};
  const uint64_t tick =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  const uint64_t seed = seeds.fetch_add(1, std::memory_order_relaxed);
  uint64_t mix = tick ^ (seed * 0xD1B54A32D192ED03ull);
  return nextDraw(mix);
}

// The thread's state, seeded on the thread's first call: charts of many rows call makeColor
// once per row, and every call goes on drawing from where the last one stopped, so
// consecutive runs differ without reading the clock each time.
uint64_t& threadState() {
  thread_local uint64_t state = freshState();
  return state;
}

// One digit from one draw: its top bit chooses between the letters and the figures, its low
// 32 bits one of the six of them, each equally likely.
char digitOf(uint64_t draw) {
  const char first = (draw >> 63) == 0 ? 'A' : '4';
  return static_cast<char>(first + static_cast<int>(((draw & 0xFFFFFFFFull) * 6) >> 32));
}

// The state for colour n of chart `chartId`: both numbers packed into one word and mixed, so
// that neighbouring rows and charts start far apart.
uint64_t chartColourState(int32_t chartId, int32_t n) {
  uint64_t state =
      (static_cast<uint64_t>(static_cast<uint32_t>(chartId)) << 32) | static_cast<uint32_t>(n);
  return nextDraw(state);
}

}  // namespace

void Graph::seedColours(int32_t chartId) {
  colourChart_ = chartId;
  colourState_ = chartColourState(chartId, 0);
}

void Graph::reseedColour(int32_t n) {
  if (colourChart_) colourState_ = chartColourState(*colourChart_, n);
}

Variant Graph::makeColor(const Variant& maxLen) {
  // Positions 1 to maxLen: a fractional length counts the whole positions up to it. A
  // length beyond the 32-bit range overflows rather than running out of memory.
  const double limit = std::floor(CDbl(maxLen));
  const int32_t length = limit < 1 ? 0 : CLng(Variant(limit));
  uint64_t& state = colourChart_ ? colourState_ : threadState();
  std::string digits;
  if (length > 0) digits.reserve(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) digits.push_back(digitOf(nextDraw(state)));
  return Variant(std::move(digits));
}

}  // namespace orvo
