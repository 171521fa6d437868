// Percent-decoding and the charset of received fields.
#include "platform/http/form_decoding.h"

namespace orvo {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text: "%41" passes at i = 0 with 2 < 3, while "%4" is kept
    // as it stands.
    if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      // "%4A" gives 4 * 16 + 10 = 74, "J". The output is not decoded again, so "%2541" becomes
      // "%41".
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else if (c == '+' && plusIsBlank) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

KeyValues decodeFields(std::string_view encoded, PageCharset charset) {
  KeyValues fields;
  while (!encoded.empty()) {
    size_t amp = encoded.find('&');
    std::string_view part = encoded.substr(0, amp);
    encoded = amp == std::string_view::npos ? std::string_view() : encoded.substr(amp + 1);
    if (part.empty()) continue;
    // Only the first "=" splits: "a=b=c" has the value "b=c".
    size_t eq = part.find('=');
    std::string_view name = part.substr(0, eq);
    std::string_view value =
        eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
    // Decoding follows the split, so an encoded "&" or "=" stays inside its field, and precedes
    // the charset step, which works on the raw bytes.
    fields.add(textFromCharset(percentDecode(name, true), charset),
               textFromCharset(percentDecode(value, true), charset));
  }
  return fields;
}

std::string_view queryPart(std::string_view target) {
  size_t q = target.find('?');
  return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
}

// Without a "?" find gives npos, and substr then returns the whole target.
std::string_view pathPart(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace orvo
