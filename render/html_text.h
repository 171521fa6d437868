// Text that is not markup, written into an HTML page: values of a statement's rows and error
// descriptions. "&", "<" and ">" become "&amp;", "&lt;" and "&gt;", so that such a text shows
// as it is and can never open an element or a script. Quotes stay as they are: these texts
// stand between elements, never inside an attribute.
//
// Thread safety: the functions keep no state; any number of threads may call them at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo {

// The character reference that stands for `c` in HTML text, or empty when `c` stands as it is.
constexpr std::string_view htmlTextReplacement(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return {};
  }
}

// Appends `text` as HTML text to `out`: a std::string or a MarkupText (anything with
// append(data, size) and += string_view). Runs without a special character are copied whole.
template <typename Out>
void appendHtmlText(Out& out, std::string_view text) {
  size_t plain = 0;  // start of the run not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view replacement = htmlTextReplacement(text[i]);
    if (replacement.empty()) continue;
    out.append(text.data() + plain, i - plain);
    out += replacement;
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
}

// `text` as HTML text.
inline std::string htmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendHtmlText(out, text);
  return out;
}

}  // namespace orvo
