// The chart kinds as the console shows them: the codes 1 to 5 with their captions, and the
// code a stored kind value names.
#pragma once

#include <array>
#include <string_view>

#include "platform/variant.h"

namespace orvo {

struct ChartKindCaption {
  int code;
  std::string_view caption;
};

// The kinds in list order, codes 1 to 5.
inline constexpr std::array<ChartKindCaption, 5> kChartKinds = {{
    {1, "柱型图表－纵"},
    {2, "柱型图表－横"},
    {3, "扇型图表－１"},
    {4, "扇型图表－２"},
    {5, "折线图表"},
}};

// The code 1 to 5 that a stored kind equals when compared as a number (a number, or a text
// that reads as one, such as "3"), or 0 when it names none: another number, Null, empty text
// or a text that is no number. Never fails, so that one odd row cannot break the console.
int chartKindCode(const Variant& stored);

// The caption of the stored kind, or empty text when it names none.
std::string_view chartKindCaption(const Variant& stored);

}  // namespace orvo
