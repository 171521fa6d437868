// The same-bytes floor: a page as pieces and numbers, written back with std::to_chars.
#include "bench/same_bytes_floor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "benchmark/benchmark.h"

namespace orvo::bench {
namespace {

// The longest text to_chars writes for a double in either form.
constexpr size_t kNumberRoom = 64;

// Negative decimals select the shortest text that reads back as x, others a fixed count: 0.5 gives
// "0.5" at -1 and "0.50" at 2. The caller provides kNumberRoom bytes at `at`; no terminator is
// written, so the returned end is the only mark of length.
char* writeNumber(char* at, double x, int decimals) {
  const auto result =
      decimals < 0 ? std::to_chars(at, at + kNumberRoom, x)
                   : std::to_chars(at, at + kNumberRoom, x, std::chars_format::fixed, decimals);
  return result.ptr;
}

// The way to_chars gives exactly `text` for x: shortest, two decimals, or not at all (-2).
int decimalsFor(double x, std::string_view text) {
  char written[kNumberRoom];
  // Shortest goes first: "12.5" matches at -1, "12.50" only at 2, and "1,234" at neither.
  for (int decimals : {-1, 2}) {
    const char* end = writeNumber(written, x, decimals);
    if (std::string_view(written, static_cast<size_t>(end - written)) == text) return decimals;
  }
  return -2;
}

}  // namespace

SameBytesFloor::SameBytesFloor(std::string_view page, const std::vector<NumberSpan>& spans)
    : page_(page) {
  // Steps keep offsets and sizes as uint32_t, so a larger page would be cut short by the casts
  // below.
  if (page_.size() > std::numeric_limits<uint32_t>::max()) {
    throw std::runtime_error("the page is too large for a same-bytes floor");
  }
  const std::string_view all(page_);
  size_t from = 0;
  for (const NumberSpan& span : spans) {
    const int decimals = decimalsFor(span.value, all.substr(span.offset, span.length));
    // `from` stays put here, so the skipped text is copied with the next piece. The overlap test
    // also keeps the subtraction below from wrapping.
    if (decimals == -2 || span.offset < from) continue;  // a piece it stays
    // For "a 1.5 b" with a span at 2 of length 3, this step is piece 0, size 2, then 1.5; the last
    // step is piece 5, size 2.
    steps_.push_back({static_cast<uint32_t>(from), static_cast<uint32_t>(span.offset - from),
                      span.value, decimals, true});
    from = span.offset + span.length;
  }
  steps_.push_back(
      {static_cast<uint32_t>(from), static_cast<uint32_t>(page_.size() - from), 0, -1, false});
  // writeNumber claims kNumberRoom bytes wherever a number starts, even at the page's very end.
  buffer_ = std::make_unique<char[]>(page_.size() + kNumberRoom);
  call();
  callPlain();
  if (output() != page_ || plain_ != page_) {
    throw std::runtime_error("the same-bytes floor differs from the page");
  }
}

void SameBytesFloor::call() {
  const char* const page = page_.data();
  char* at = buffer_.get();
  for (const Step& step : steps_) {
    std::memcpy(at, page + step.pieceAt, step.pieceSize);
    at += step.pieceSize;
    if (step.hasNumber) at = writeNumber(at, step.number, step.decimals);
  }
  size_ = static_cast<size_t>(at - buffer_.get());
  benchmark::DoNotOptimize(buffer_.get());
  benchmark::ClobberMemory();
}

void SameBytesFloor::callIntoNewMemory() const {
  // Plain new char[] leaves the bytes unset, where make_unique would zero them and add that to the
  // measured cost.
  const std::unique_ptr<char[]> buffer(new char[page_.size() + kNumberRoom]);
  char* at = buffer.get();
  for (const Step& step : steps_) {
    std::memcpy(at, page_.data() + step.pieceAt, step.pieceSize);
    at += step.pieceSize;
    if (step.hasNumber) at = writeNumber(at, step.number, step.decimals);
  }
  benchmark::DoNotOptimize(buffer.get());
  benchmark::ClobberMemory();
}

void SameBytesFloor::callPlain() {
  plain_.clear();
  for (const Step& step : steps_) {
    plain_.append(page_, step.pieceAt, step.pieceSize);
    if (!step.hasNumber) continue;
    char digits[kNumberRoom];
    plain_.append(digits, writeNumber(digits, step.number, step.decimals));
  }
  benchmark::DoNotOptimize(plain_.data());
  benchmark::ClobberMemory();
}

size_t SameBytesFloor::numberCount() const {
  return static_cast<size_t>(
      std::count_if(steps_.begin(), steps_.end(), [](const Step& s) { return s.hasNumber; }));
}

}  // namespace orvo::bench
