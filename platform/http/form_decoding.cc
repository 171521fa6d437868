// Percent-decoding and the charset of received fields.
#include "platform/http/form_decoding.h"

#include <algorithm>

#include "platform/text.h"

namespace orvo {

namespace {

// Returns -1 for a character that is no hex digit, so percentDecode can test both digits before it
// uses either.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<PageCharset> parseCharset(std::string_view name) {
  std::string lower = lowerText(name);
  if (lower == "gbk") return PageCharset::kGbk;
  if (lower == "utf-8" || lower == "utf8") return PageCharset::kUtf8;
  return std::nullopt;
}

std::string_view charsetLabel(PageCharset charset) {
  return charset == PageCharset::kGbk ? "GBK" : "utf-8";
}

std::string percentDecode(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text, so a "%4" at the very end is copied unchanged. "%41"
    // gives 4 * 16 + 1 = 65, the letter A. Output is not scanned again: "%2541" becomes "%41", and
    // "%2B" stays a plus sign even with plusIsBlank.
    if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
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

std::string textFromCharset(std::string_view bytes, PageCharset charset) {
  // Plain ASCII is the same text in either charset: most fields and headers need no converter.
  bool ascii = std::all_of(bytes.begin(), bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Holds for GBK too: its two-byte characters start with a byte of 0x80 or above, so text without
  // such a byte has none.
  if (ascii) return std::string(bytes);
  return charset == PageCharset::kGbk ? gbkToUtf8(bytes) : repairUtf8(bytes);
}

KeyValues decodeFields(std::string_view encoded, PageCharset charset) {
  KeyValues fields;
  while (!encoded.empty()) {
    size_t amp = encoded.find('&');
    std::string_view part = encoded.substr(0, amp);
    // Advances before the empty test below; otherwise the continue on "a=1&&b=2" would loop
    // forever.
    encoded = amp == std::string_view::npos ? std::string_view() : encoded.substr(amp + 1);
    if (part.empty()) continue;
    size_t eq = part.find('=');
    std::string_view name = part.substr(0, eq);
    std::string_view value =
        eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
    // Splitting comes first, so an escaped "%26" or "%3D" stays inside its name or value. Charset
    // conversion comes last, because one GBK character can span two escapes.
    fields.add(textFromCharset(percentDecode(name, true), charset),
               textFromCharset(percentDecode(value, true), charset));
  }
  return fields;
}

std::string_view queryPart(std::string_view target) {
  size_t q = target.find('?');
  return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
}

std::string_view pathPart(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace orvo
