// Parsing and checking a Range header.
#include "platform/http/byte_ranges.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/text.h"

namespace orvo {

namespace {

// One range as written: "a-b", "a-" (to the end) or "-n" (the last n bytes).
struct RangeSpec {
  std::optional<uint64_t> first;
  // Without `first` this is a count, not a position: "-500" leaves `first` empty and sets `last`
  // to 500.
  std::optional<uint64_t> last;
};

// Signs and inner spaces are refused, and so is a number too large for 64 bits, which from_chars
// reports as an error.
std::optional<uint64_t> readNumber(std::string_view digits) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<RangeSpec> readSpec(std::string_view text) {
  size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view left = text.substr(0, dash), right = text.substr(dash + 1);
  RangeSpec spec;
  if (!left.empty() && !(spec.first = readNumber(left))) return std::nullopt;
  if (!right.empty() && !(spec.last = readNumber(right))) return std::nullopt;
  if (!spec.first && !spec.last) return std::nullopt;
  if (spec.first && spec.last && *spec.last < *spec.first) return std::nullopt;
  return spec;
}

// The bytes of a file of `size` that a spec names, nullopt when it names none.
std::optional<ByteRange> resolve(const RangeSpec& spec, uint64_t size) {
  if (!spec.first) {  // a suffix: the last n bytes
    if (*spec.last == 0 || size == 0) return std::nullopt;
    // With size 1000, "-200" gives 800 to 999, and "-5000" is cut to 0 to 999; without the min the
    // unsigned subtraction would wrap.
    return ByteRange{size - std::min(*spec.last, size), size - 1};
  }
  if (*spec.first >= size) return std::nullopt;
  return ByteRange{*spec.first, spec.last ? std::min(*spec.last, size - 1) : size - 1};
}

// Works on a copy, because sorting must not disturb the order asked. Ends are inclusive: 0-99 and
// 99-150 overlap, 0-99 and 100-150 do not.
bool anyOverlap(std::vector<ByteRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  for (size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first <= ranges[i - 1].last) return true;
  }
  return false;
}

}  // namespace

// All items are parsed before any is held against the size, so one malformed item gives the whole
// file even beside good ones. For 1000 bytes, "bytes=0-99,2000-" yields 0-99 alone, while
// "bytes=2000-" is unsatisfiable.
RangePlan planRanges(std::string_view header, uint64_t size, size_t maxRanges) {
  header = trimSpacesAndTabs(header);
  if (header.size() < 6 || lowerText(header.substr(0, 6)) != "bytes=") return {};
  std::string_view list = header.substr(6);
  std::vector<RangeSpec> specs;
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = trimSpacesAndTabs(list.substr(0, comma));
    list = comma == std::string_view::npos ? "" : list.substr(comma + 1);
    if (item.empty()) continue;
    std::optional<RangeSpec> spec = readSpec(item);
    // The limit counts ranges as written, including those that resolve() would later leave out.
    if (!spec || specs.size() == maxRanges) return {};
    specs.push_back(*spec);
  }
  if (specs.empty()) return {};
  RangePlan plan;
  for (const RangeSpec& spec : specs) {
    if (std::optional<ByteRange> range = resolve(spec, size)) plan.ranges.push_back(*range);
  }
  if (plan.ranges.empty()) return {RangePlan::Answer::kUnsatisfiable, {}};
  if (anyOverlap(plan.ranges)) return {};
  plan.answer = RangePlan::Answer::kPartial;
  return plan;
}

}  // namespace orvo
