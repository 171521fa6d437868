// A chart text as it is shown: line breaks dropped, blanks collapsed, controls replaced.
#include "images/chart_text.h"

#include "platform/text.h"

namespace orvo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Appends the characters of `text` (valid UTF-8) with line breaks dropped, tabs as spaces and
// runs of spaces as one; no space at either end.
void appendCollapsed(std::string_view text, std::string& out) {
  bool pendingSpace = false;
  for (char c : text) {
    if (c == '\n' || c == '\r') continue;
    if (c == ' ' || c == '\t') {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    if (static_cast<unsigned char>(c) < 0x20) {
      out += kReplacement;
    } else {
      out += c;
    }
  }
}

}  // namespace

void chartDisplayText(std::string_view text, std::string& out) {
  out.clear();
  if (isValidUtf8(text)) {
    appendCollapsed(text, out);
  } else {
    appendCollapsed(repairUtf8(text), out);
  }
}

}  // namespace orvo
