// The value texts of a pie's legend rows and leader labels, the same in every writer (VML, SVG,
// the picture): "(value)percent%" beside a swatch, and " (value) percent%" after a leader's
// label. `Out` is a std::string or a MarkupText; the numbers are written by appendNumberText.
#pragma once

#include <string_view>

#include "platform/number_text.h"
#include "render/markup_text.h"

namespace orvo {

template <typename Out>
void appendLegendValue(Out& out, double value, std::string_view percent) {
  out += '(';
  appendNumberText(out, value);
  out += ')';
  out += percent;
  out += '%';
}

template <typename Out>
void appendLeaderValue(Out& out, double value, std::string_view percent) {
  out += std::string_view(" (");
  appendNumberText(out, value);
  out += std::string_view(") ");
  out += percent;
  out += '%';
}

}  // namespace orvo
