// XML escaping of the texts an SVG drawing holds (labels, titles, captions, colours).
// Safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "render/markup_text.h"

namespace orvo {

// Appends `text` escaped for XML character data and attribute values (& < > " '); characters
// XML does not allow (C0 controls other than tab, line feed and carriage return) become U+FFFD.
void appendXmlEscaped(std::string& out, std::string_view text);
void appendXmlEscaped(MarkupText& out, std::string_view text);

// The length of `text` escaped as appendXmlEscaped escapes it.
size_t xmlEscapedSize(std::string_view text);

// Whether `written` starts with `text` escaped as appendXmlEscaped escapes it; if so, `length`
// is the escaped text's length.
bool startsWithXmlEscaped(std::string_view written, std::string_view text, size_t& length);

}  // namespace orvo
