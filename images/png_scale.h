// The scale of a chart's PNG image: the request field "scale" of /chart.png and of
// `orvo-graph render --format png --scale`, 1 (the chart's own size, also when absent or
// empty), 2 or 3 times the size.
#pragma once

#include <optional>
#include <string_view>

namespace orvo {

// The scale `field` asks for; nullopt for any text other than "", "1", "2" and "3".
inline std::optional<int> pngScaleOf(std::string_view field) {
  if (field.empty() || field == "1") return 1;
  if (field == "2") return 2;
  if (field == "3") return 3;
  return std::nullopt;
}

}  // namespace orvo
