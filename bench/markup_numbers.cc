// Reading the written numbers back from chart markup: VML by its templates, SVG by its
// attributes and texts.
#include "bench/markup_numbers.h"

#include <algorithm>
#include <cstddef>
#include <optional>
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

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A byte that makes a digit next to it part of a name, a colour or a longer token.
bool joins(char c) { return isDigit(c) || isLetter(c) || c == '_' || c == '.' || c == '#'; }

// Where a number starting at `at` ends (at itself when none starts there).
size_t numberEnd(std::string_view text, size_t at) {
  size_t i = at;
  if (i < text.size() && text[i] == '-') ++i;
  const size_t digits = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  if (i == digits) return at;
  if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1])) {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
  }
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    if (e < text.size() && isDigit(text[e])) {
      i = e;
      while (i < text.size() && isDigit(text[i])) ++i;
    }
  }
  return i;
}

// How the numbers of one stretch of text are told from what surrounds them.
enum class Context {
  kList,  // an attribute of numbers: separated by spaces, commas and brackets
  kPath,  // path data: the command letters separate them too; an arc's flags are no numbers
  kText,  // a label's or a tooltip's text
};

// Adds the numbers of `text`, which starts at `offset` of the markup.
void scan(std::string_view text, size_t offset, Context context, std::vector<NumberSpan>& out) {
  int arcPosition = -1;  // in path data: numbers seen since the last 'A'
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (context == Context::kPath && (c == 'A' || c == 'a')) arcPosition = 0;
    const size_t end = numberEnd(text, i);
    const bool starts = end != i && (i == 0 || !joins(text[i - 1]) ||
                                     (context == Context::kPath && isLetter(text[i - 1])));
    if (!starts) {
      ++i;
      continue;
    }
    const char after = end < text.size() ? text[end] : ' ';
    bool counts = true;
    if (context == Context::kPath) {
      counts = !(isDigit(after) || after == '.') && !(arcPosition >= 2 && arcPosition <= 4);
      if (arcPosition >= 0) ++arcPosition;
    } else if (context == Context::kList) {
      counts = !joins(after) && after != '%';
      if (after == 'p' && end + 1 < text.size() && text[end + 1] == 'x') counts = true;
    } else {
      counts = !joins(after);
    }
    if (counts) {
      const std::string number(text.substr(i, end - i));
      out.push_back({offset + i, end - i, std::stod(number)});
    }
    i = end;
  }
}

// The context of an attribute's value, or nothing when it holds no written numbers.
std::optional<Context> attributeContext(std::string_view element, std::string_view cls,
                                        std::string_view name) {
  if (element == "text" || element == "stop" || element == "linearGradient") return {};
  if (name == "d") return Context::kPath;
  const bool fixedSize = cls == "point" || cls == "dot" || cls == "swatch";
  if ((name == "width" || name == "height" || name == "r") && fixedSize) return {};
  for (std::string_view numeric :
       {"x", "y", "width", "height", "x1", "y1", "x2", "y2", "cx", "cy", "r", "points", "viewBox",
        "stroke-width", "stroke-dasharray", "transform", "style"}) {
    if (name == numeric) return Context::kList;
  }
  return {};
}

// One start tag from just after its '<' to its '>'; returns where it ends and sets `element`.
size_t scanTag(std::string_view markup, size_t at, std::string_view& element,
               std::vector<NumberSpan>& out) {
  size_t i = at;
  while (i < markup.size() && !(markup[i] == ' ' || markup[i] == '>' || markup[i] == '/')) ++i;
  element = markup.substr(at, i - at);
  std::string_view cls;
  while (i < markup.size() && markup[i] != '>') {
    const size_t eq = markup.find("=\"", i);
    const size_t close = markup.find('>', i);
    if (eq == std::string_view::npos || eq > close) return close;
    size_t nameStart = eq;
    while (nameStart > i && markup[nameStart - 1] != ' ') --nameStart;
    const std::string_view name = markup.substr(nameStart, eq - nameStart);
    const size_t valueStart = eq + 2;
    const size_t valueEnd = markup.find('"', valueStart);
    const std::string_view value = markup.substr(valueStart, valueEnd - valueStart);
    if (name == "class") cls = value;
    if (const std::optional<Context> context = attributeContext(element, cls, name)) {
      scan(value, valueStart, *context, out);
    }
    i = valueEnd + 1;
  }
  return i;
}

}  // namespace

std::vector<NumberSpan> svgNumberSpans(std::string_view markup) {
  std::vector<NumberSpan> spans;
  std::string_view element;  // the element whose start tag came last
  for (size_t i = 0; i < markup.size();) {
    const size_t open = markup.find('<', i);
    const size_t textEnd = open == std::string_view::npos ? markup.size() : open;
    if (element == "text" || element == "title") {
      scan(markup.substr(i, textEnd - i), i, Context::kText, spans);
    }
    if (open == std::string_view::npos) break;
    if (open + 1 < markup.size() &&
        (markup[open + 1] == '/' || markup[open + 1] == '?' || markup[open + 1] == '!')) {
      element = {};
      const size_t close = markup.find('>', open);
      i = close == std::string_view::npos ? markup.size() : close + 1;
      continue;
    }
    const size_t close = scanTag(markup, open + 1, element, spans);
    i = close == std::string_view::npos ? markup.size() : close + 1;
  }
  return spans;
}

}  // namespace orvo::bench
