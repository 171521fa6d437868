// Reading the written numbers back from chart markup, and writing them again as the floor.
#include "bench/markup_numbers.h"

#include <regex>
#include <string>
#include <utility>

#include "benchmark/benchmark.h"
#include "platform/convert.h"

namespace orvo::bench {
namespace {

// The number text form as it can appear in markup.
#define ORVO_NUM "(-?[0-9]+(?:\\.[0-9]+)?(?:E[-+]?[0-9]+)?)"

// Each alternative captures one number in its own group.
const std::regex& numberPattern() {
  // clang-format off
  static const std::regex pattern(
      // a length or position: left:12.5px, from='1px,2px', backdepth='20pt'
      "(?:^|[^0-9A-Za-z_#.])" ORVO_NUM "p[xt]"
      // a label or value body that is a number as a whole
      "|>" ORVO_NUM "</td>"
      // the start and sweep of a pie sector's arc
      "|ae750,700,750,700," ORVO_NUM "," ORVO_NUM "xe'"
      // the value in a pie legend "(12)33.33%" or leader "label (12) 33.33%", and the
      // percentage after it (two decimals, thousands grouped: "1,234.50")
      "|\\(" ORVO_NUM "\\) ?(-?[0-9][0-9,]*\\.[0-9][0-9])?",
      std::regex::optimize);
  // clang-format on
  return pattern;
}

#undef ORVO_NUM

// Blanks the lengths the templates and styles give as text (a label's fixed inset, a stroke
// weight such as '1px') so that they are not taken for written numbers.
std::string withoutFixedLengths(std::string_view markup) {
  static const std::regex kFixed("inset='[^']*'|strokeweight=(?:'[^']*'|\"[^\"]*\")");
  return std::regex_replace(std::string(markup), kFixed, " ");
}

double numberOf(std::string text) {
  std::erase(text, ',');
  return std::stod(text);
}

}  // namespace

std::vector<double> writtenNumbers(std::string_view markup) {
  const std::string text = withoutFixedLengths(markup);
  std::vector<double> numbers;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), numberPattern());
       it != std::sregex_iterator(); ++it) {
    for (size_t group = 1; group < it->size(); ++group) {
      if ((*it)[group].matched) numbers.push_back(numberOf((*it)[group].str()));
    }
  }
  return numbers;
}

NumberFloor::NumberFloor(std::vector<double> numbers, int64_t callsPerPage)
    : numbers_(std::move(numbers)), callsPerPage_(callsPerPage < 1 ? 1 : callsPerPage) {}

void NumberFloor::call() {
  if (callsLeft_ == 0) {
    benchmark::DoNotOptimize(buffer_.data());
    buffer_ = std::string();
    callsLeft_ = callsPerPage_;
  }
  --callsLeft_;
  for (double x : numbers_) appendNumberText(buffer_, x);
  benchmark::ClobberMemory();
}

}  // namespace orvo::bench
