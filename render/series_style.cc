// The style text of a line series: chosen from the series' field name and number, and split
// into its five parts for drawing.
#include <string>
#include <string_view>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/error.h"
#include "render/chart_tables.h"

namespace orvo {

std::string seriesStyleFor(Graph& graph, int32_t j, const std::string& fieldName) {
  // A column aliased in the style format ("#FF0000,2,1,3,Sales") sets its own look.
  if (fieldName.starts_with('#')) return fieldName;
  if (j >= 1 && j <= static_cast<int32_t>(DefaultSeriesStyles.size())) {
    std::string style(DefaultSeriesStyles[static_cast<size_t>(j - 1)]);
    style += fieldName;
    return style;
  }
  graph.reseedColour(j);
  std::string style = "#" + CStr(graph.makeColor(Variant(6)));
  style += ",1.5,1,2,";
  style += fieldName;
  return style;
}

SeriesStyle parseSeriesStyle(std::string_view text) {
  std::string_view parts[5];
  size_t found = 0;
  size_t start = 0;
  while (found < 5) {
    size_t comma = text.find(',', start);
    parts[found++] = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (found < 5) raise(errc::kSubscriptOutOfRange);
  return SeriesStyle{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]),
                     std::string(parts[3]), std::string(parts[4])};
}

}  // namespace orvo
