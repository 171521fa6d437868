// The same-bytes floor: a page as pieces and numbers, written back with std::to_chars.
#include "bench/same_bytes_floor.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "bench/markup_numbers.h"
#include "benchmark/benchmark.h"

namespace orvo::bench {
namespace {

void appendNumber(std::string& out, double x, int decimals) {
  char digits[64];
  auto result = decimals < 0 ? std::to_chars(digits, digits + sizeof digits, x,
                                             std::chars_format::fixed)
                             : std::to_chars(digits, digits + sizeof digits, x,
                                             std::chars_format::fixed, decimals);
  out.append(digits, result.ptr);
}

// The way to_chars gives exactly `text` for x: shortest, two decimals, or not at all (-2).
int decimalsFor(double x, std::string_view text) {
  for (int decimals : {-1, 2}) {
    std::string written;
    appendNumber(written, x, decimals);
    if (written == text) return decimals;
  }
  return -2;
}

}  // namespace

SameBytesFloor::SameBytesFloor(std::string_view page) : page_(page) {
  std::string_view all(page_);
  size_t from = 0;
  for (const NumberSpan& span : writtenNumberSpans(all)) {
    std::string_view text = all.substr(span.offset, span.length);
    int decimals = decimalsFor(span.value, text);
    if (decimals == -2) continue;  // written another way (grouped digits): a piece it stays
    steps_.push_back({all.substr(from, span.offset - from), span.value, decimals, true});
    from = span.offset + span.length;
  }
  steps_.push_back({all.substr(from), 0, -1, false});
  call();
  if (buffer_ != page_) throw std::runtime_error("the same-bytes floor differs from the page");
}

void SameBytesFloor::call() {
  buffer_.clear();
  for (const Step& step : steps_) {
    buffer_.append(step.piece);
    if (step.hasNumber) appendNumber(buffer_, step.number, step.decimals);
  }
  benchmark::DoNotOptimize(buffer_.data());
  benchmark::ClobberMemory();
}

size_t SameBytesFloor::numberCount() const {
  return static_cast<size_t>(
      std::count_if(steps_.begin(), steps_.end(), [](const Step& s) { return s.hasNumber; }));
}

}  // namespace orvo::bench
