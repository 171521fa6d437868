// XML escaping of the texts the SVG writer writes.
#include "render/svg_escape.h"

#include <array>

namespace orvo {

namespace {

// The replacement of each byte that XML text and attribute values cannot hold as it is.
std::string_view xmlReplacement(unsigned char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    case '\t':
    case '\n':
    case '\r':
      return {};
    default:
      return c < 0x20 ? "\xEF\xBF\xBD" : std::string_view();
  }
}

// True for the bytes xmlReplacement replaces.
const std::array<bool, 256>& needsEscape() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (size_t c = 0; c < 256; ++c) {
      t[c] = !xmlReplacement(static_cast<unsigned char>(c)).empty();
    }
    return t;
  }();
  return table;
}

template <typename Out>
void appendEscaped(Out& out, std::string_view text) {
  const std::array<bool, 256>& special = needsEscape();
  size_t plain = 0;  // start of the run not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!special[c]) continue;
    out.append(text.data() + plain, i - plain);
    out += xmlReplacement(c);
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
}

}  // namespace

void appendXmlEscaped(std::string& out, std::string_view text) { appendEscaped(out, text); }
void appendXmlEscaped(MarkupText& out, std::string_view text) { appendEscaped(out, text); }

size_t xmlEscapedSize(std::string_view text) {
  const std::array<bool, 256>& special = needsEscape();
  size_t size = text.size();
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (special[byte]) size += xmlReplacement(byte).size() - 1;
  }
  return size;
}

bool startsWithXmlEscaped(std::string_view written, std::string_view text, size_t& length) {
  const std::array<bool, 256>& special = needsEscape();
  size_t at = 0;     // in written
  size_t plain = 0;  // start of the run of text not yet compared
  const auto matches = [&written, &at](std::string_view piece) {
    if (written.size() - at < piece.size() || written.compare(at, piece.size(), piece) != 0) {
      return false;
    }
    at += piece.size();
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!special[c]) continue;
    if (!matches(text.substr(plain, i - plain)) || !matches(xmlReplacement(c))) return false;
    plain = i + 1;
  }
  if (!matches(text.substr(plain))) return false;
  length = at;
  return true;
}

}  // namespace orvo
