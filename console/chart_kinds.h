// The chart kinds as the console shows them: the code a stored kind value names and its
// caption, read from the table of chart kinds (render/chart_kinds.h), whose order is the
// order of the console's list.
// Thread safety: both calls keep no state.
#pragma once

#include <string_view>

#include "platform/variant.h"
#include "render/chart_kinds.h"

namespace orvo {

// The code 1 to 5 that a stored kind equals when compared as a number (a number, or a text
// that reads as one, such as "3"), or 0 when it names none: another number, Null, empty text
// or a text that is no number. Never fails, so that one odd row cannot break the console.
int chartKindCode(const Variant& stored);

// The caption of the stored kind, or empty text when it names none.
std::string_view chartKindCaption(const Variant& stored);

}  // namespace orvo
