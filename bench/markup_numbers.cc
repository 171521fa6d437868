// Reading the written numbers back from chart markup.
#include "bench/markup_numbers.h"

#include <algorithm>
#include <regex>
#include <string>
#include <utility>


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
// weight such as '1px') so that they are not taken for written numbers; every other byte
// keeps its place.
std::string withoutFixedLengths(std::string_view markup) {
  static const std::regex kFixed("inset='[^']*'|strokeweight=(?:'[^']*'|\"[^\"]*\")");
  std::string text(markup);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kFixed);
       it != std::sregex_iterator(); ++it) {
    std::fill_n(text.begin() + it->position(), it->length(), ' ');
  }
  return text;
}

double numberOf(std::string text) {
  std::erase(text, ',');
  return std::stod(text);
}

}  // namespace

std::vector<NumberSpan> writtenNumberSpans(std::string_view markup) {
  const std::string text = withoutFixedLengths(markup);
  std::vector<NumberSpan> spans;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), numberPattern());
       it != std::sregex_iterator(); ++it) {
    for (size_t group = 1; group < it->size(); ++group) {
      if (!(*it)[group].matched) continue;
      spans.push_back({static_cast<size_t>(it->position(group)),
                       static_cast<size_t>(it->length(group)), numberOf((*it)[group].str())});
    }
  }
  return spans;
}

std::vector<double> writtenNumbers(std::string_view markup) {
  std::vector<double> numbers;
  for (const NumberSpan& span : writtenNumberSpans(markup)) numbers.push_back(span.value);
  return numbers;
}

}  // namespace orvo::bench
