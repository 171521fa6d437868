// Text helpers: UTF-8 by code point, ASCII and Latin-1 lower-casing, GBK conversion by the
// tables of platform/gbk_table.h, and the page charset.
#include "platform/text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gbk_table.h"

namespace orvo {
namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t utf8SequenceLength(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < length) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (!isContinuation(byte(i + k))) return 0;
  }
  return length;
}

size_t utf8CharSize(std::string_view s, size_t i) {
  size_t length = utf8SequenceLength(s, i);
  return length == 0 ? 1 : length;
}

namespace {

char32_t decodeSequence(std::string_view s, size_t i, size_t length) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  if (length == 1) return byte(i);
  static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t cp = byte(i) & kLeadMask[length];
  for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
  return cp;
}

// Byte offset of code point `index` (s.size() when the text is shorter).
size_t offsetOfChar(std::string_view s, size_t index) {
  size_t offset = 0;
  for (size_t n = 0; n < index && offset < s.size(); ++n) offset += utf8CharSize(s, offset);
  return offset;
}

// The lower-cased byte s[i]. Lower-casing keeps every byte's position: ASCII letters move
// within ASCII and the Latin-1 capitals U+00C0..U+00DE (C3 80..C3 9E) only change their
// second byte; 0xC3 never occurs as a continuation byte, so the previous byte tells.
char lowerByteAt(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 0x20);
  if (c >= 0x80 && c <= 0x9E && c != 0x97 && i > 0 &&
      static_cast<unsigned char>(s[i - 1]) == 0xC3) {
    return static_cast<char>(c + 0x20);
  }
  return s[i];
}

// Appends the UTF-8 form of a code point that is one (not above U+10FFFF, not a surrogate).
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The length of the run of ASCII bytes of `s` from `i` on. Text is mostly markup, so the
// bytes are tested 64 (where SSE2 is there) and then 8 at a time while none has its high bit
// set.
size_t asciiRun(std::string_view s, size_t i) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t end = i;
#if defined(__SSE2__)
  for (; end + 64 <= s.size(); end += 64) {
    const char* at = s.data() + end;
    auto load = [at](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at) + k); };
    const __m128i any =
        _mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_or_si128(load(2), load(3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
#endif
  for (uint64_t word = 0; end + sizeof word <= s.size(); end += sizeof word) {
    std::memcpy(&word, s.data() + end, sizeof word);
    if (word & kHighBits) break;
  }
  while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) ++end;
  return end - i;
}

struct GbkChar {
  char32_t cp;
  size_t length;  // 0 when the bytes are no character
};

// The GBK character at s[i] (a byte 0x80 or above).
GbkChar gbkCharAt(std::string_view s, size_t i) {
  auto lead = static_cast<unsigned char>(s[i]);
  if (uint16_t single = gbk::kByteToUnicode[lead - 0x80]) return {single, 1};
  if (lead < gbk::kLeadFirst || lead > gbk::kLeadLast || i + 1 >= s.size()) return {0, 0};
  auto trail = static_cast<unsigned char>(s[i + 1]);
  if (trail < gbk::kTrailFirst || trail > gbk::kTrailLast) return {0, 0};
  uint16_t cp =
      gbk::kPairToUnicode[(lead - gbk::kLeadFirst) * gbk::kTrailCount + (trail - gbk::kTrailFirst)];
  return {cp, cp != 0 ? 2u : 0u};
}

// Appends the GBK form of a code point above ASCII; false (nothing appended) when GBK lacks it.
bool appendGbk(std::string& out, char32_t cp) {
  if (cp <= 0xFFFF) {
    uint16_t code = gbk::kUnicodeBlocks[gbk::kUnicodeBlockOf[cp >> 8]][cp & 0xFF];
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    if (code != 0) {
      out += static_cast<char>(code & 0xFF);
      return true;
    }
  }
  return false;
}

// Bytes of GBK input to drop at a sequence that is no character: a lead byte with a byte of the
// trail range after it is dropped as a pair (so the trail is not read as a new lead),
// anything else alone.
size_t badGbkLength(std::string_view in) {
  auto lead = static_cast<unsigned char>(in[0]);
  if (in.size() < 2 || lead < 0x81 || lead > 0xFE) return 1;
  auto trail = static_cast<unsigned char>(in[1]);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

}  // namespace

size_t charLength(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += utf8CharSize(s, i)) ++count;
  return count;
}

std::string leftChars(std::string_view s, size_t n) {
  return std::string(s.substr(0, offsetOfChar(s, n)));
}

std::string midChars(std::string_view s, size_t start, size_t n) {
  size_t begin = offsetOfChar(s, start);
  std::string_view rest = s.substr(begin);
  return std::string(rest.substr(0, offsetOfChar(rest, n)));
}

std::string lowerText(std::string_view s) {
  // Copied whole, then only the bytes that change are written: most text is lower-case
  // ASCII already.
  std::string out(s);
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c >= 'A' && c <= 'Z') || c >= 0x80) out[i] = lowerByteAt(s, i);
  }
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Equal bytes lower to the same byte: while the texts agree up to i (lowered), the byte
  // before i is 0xC3 in both or in neither, since nothing else lowers to 0xC3.
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && lowerByteAt(a, i) != lowerByteAt(b, i)) return false;
  }
  return true;
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  for (size_t hit; (hit = s.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
    out.append(s, pos, hit - pos);
    out.append(to);
  }
  out.append(s, pos);
  return out;
}

std::string utf8Char(char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::string(kReplacementChar);
  std::string out;
  appendUtf8(out, cp);
  return out;
}

std::string gbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  for (size_t i = 0; i < gbk.size();) {
    size_t ascii = asciiRun(gbk, i);
    out.append(gbk, i, ascii);
    i += ascii;
    if (i == gbk.size()) break;
    GbkChar c = gbkCharAt(gbk, i);
    if (c.length == 0) {
      out.append(kReplacementChar);
      i += badGbkLength(gbk.substr(i));
    } else {
      appendUtf8(out, c.cp);
      i += c.length;
    }
  }
  return out;
}

std::string utf8ToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  appendUtf8AsGbk(out, utf8);
  return out;
}

void appendUtf8AsGbk(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    size_t ascii = asciiRun(utf8, i);
    out.append(utf8, i, ascii);
    i += ascii;
    if (i == utf8.size()) break;
    size_t length = utf8SequenceLength(utf8, i);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    char32_t cp = decodeSequence(utf8, i, length);
    if (!appendGbk(out, cp)) {
      char digits[16];
      auto end = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(cp)).ptr;
      out.append("&#").append(digits, end).append(";");
    }
    i += length;
  }
}

namespace {

// The length of the end of `s` that begins a UTF-8 sequence longer than what is left (0 when
// the text does not end inside a sequence).
size_t cutSequenceAtEnd(std::string_view s) {
  for (size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    auto byte = static_cast<unsigned char>(s[s.size() - back]);
    if (byte < 0x80) return 0;
    if (byte < 0xC0) continue;  // a continuation byte: look further back
    size_t length = byte >= 0xF0 ? 4 : (byte >= 0xE0 ? 3 : 2);
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

void Utf8ToGbkStream::write(std::string_view chunk, std::string& out) {
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_ + std::string(chunk);
    chunk = joined;
  }
  size_t held = cutSequenceAtEnd(chunk);
  appendUtf8AsGbk(out, chunk.substr(0, chunk.size() - held));
  pending_.assign(chunk.substr(chunk.size() - held));
}

void Utf8ToGbkStream::finish(std::string& out) {
  appendUtf8AsGbk(out, pending_);
  pending_.clear();
}

bool isValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t length = utf8SequenceLength(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string repairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t length = utf8SequenceLength(bytes, i);
    if (length == 0) {
      out.append(kReplacementChar);
      length = 1;
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::optional<PageCharset> parseCharset(std::string_view name) {
  std::string lower = lowerText(name);
  if (lower == "gbk") return PageCharset::kGbk;
  if (lower == "utf-8" || lower == "utf8") return PageCharset::kUtf8;
  return std::nullopt;
}

std::string_view charsetLabel(PageCharset charset) {
  return charset == PageCharset::kGbk ? "GBK" : "utf-8";
}

std::string textFromCharset(std::string_view bytes, PageCharset charset) {
  // Plain ASCII is the same text in either charset: most fields and headers need no converter.
  if (asciiRun(bytes, 0) == bytes.size()) return std::string(bytes);
  return charset == PageCharset::kGbk ? gbkToUtf8(bytes) : repairUtf8(bytes);
}

std::string_view trimSpacesAndTabs(std::string_view s) {
  while (!s.empty() && isSpaceOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpaceOrTab(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace orvo
