// The characters a chart text shows as the SVG images draw it: character data of an SVG
// <text> element without xml:space, which drops line breaks, turns tabs into spaces, drops
// the spaces at either end and shows a run of spaces as one. The SVG writer writes C0 control
// characters other than tab, line feed and carriage return as U+FFFD, and bytes that are no
// UTF-8 are shown as U+FFFD too (an SVG document cannot hold them at all).
//
// Thread safety: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// The text `text` shows, in `out` (replaced), valid UTF-8.
void chartDisplayText(std::string_view text, std::string& out);

}  // namespace orvo
