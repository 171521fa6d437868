// Text helpers: UTF-8 by code point, ASCII and Latin-1 lower-casing, and GBK conversion
// through glibc's iconv (one descriptor per thread and direction).
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <stdexcept>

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

namespace {

// Bytes taken by the character at s[i]: a well-formed sequence, or one invalid byte.
size_t charSize(std::string_view s, size_t i) {
  size_t length = utf8SequenceLength(s, i);
  return length == 0 ? 1 : length;
}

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
  for (size_t n = 0; n < index && offset < s.size(); ++n) offset += charSize(s, offset);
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

// One iconv descriptor, reset before each use. Not shared between threads.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  // Converts as much of `in` as it can, appending to `out` and advancing `in`. Returns 0 when
  // all of it was converted, otherwise the errno that stopped it (EILSEQ or EINVAL), with
  // `in` at the sequence that stopped it. ASCII is the same bytes in GBK and UTF-8, so runs
  // of it are copied as they are and only the other characters go through iconv (pages are
  // mostly ASCII markup).
  int convert(std::string_view& in, std::string& out, bool fromGbk) {
    while (!in.empty()) {
      size_t ascii = 0;
      while (ascii < in.size() && static_cast<unsigned char>(in[ascii]) < 0x80) ++ascii;
      out.append(in.data(), ascii);
      in.remove_prefix(ascii);
      if (in.empty()) break;
      std::string_view run = in.substr(0, nonAsciiRun(in, fromGbk));
      int error = convertRun(run, out);
      in.remove_prefix(static_cast<size_t>(run.data() - in.data()));  // up to what stopped it
      if (error != 0) return error;
    }
    return 0;
  }

 private:
  // Length of the run of non-ASCII characters at the start of `in`. A GBK trail byte may
  // lie in the ASCII range, so a GBK lead byte takes the byte after it into the run.
  static size_t nonAsciiRun(std::string_view in, bool fromGbk) {
    size_t i = 0;
    while (i < in.size() && static_cast<unsigned char>(in[i]) >= 0x80) {
      bool lead = fromGbk && static_cast<unsigned char>(in[i]) >= 0x81;
      i += lead && i + 1 < in.size() ? 2 : 1;
    }
    return i;
  }

  // Converts a run, advancing `in` to the first byte it did not convert.
  int convertRun(std::string_view& in, std::string& out) {
    char buffer[1024];
    while (!in.empty()) {
      char* inPtr = const_cast<char*>(in.data());
      size_t inLeft = in.size();
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      int error = result == static_cast<size_t>(-1) ? errno : 0;
      out.append(buffer, outPtr - buffer);
      in.remove_prefix(in.size() - inLeft);
      if (error != 0 && error != E2BIG) return error;
    }
    return 0;
  }

  iconv_t cd_;
};

Iconv& converter(bool toGbk) {
  thread_local Iconv fromGbk("UTF-8", "GBK");
  thread_local Iconv intoGbk("GBK", "UTF-8");
  Iconv& cd = toGbk ? intoGbk : fromGbk;
  cd.reset();
  return cd;
}

// Bytes of GBK input to drop at a sequence iconv refused: a lead byte with a byte of the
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
  for (size_t i = 0; i < s.size(); i += charSize(s, i)) ++count;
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
  std::string out(s.size(), '\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = lowerByteAt(s, i);
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerByteAt(a, i) != lowerByteAt(b, i)) return false;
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
  return out;
}

std::string gbkToUtf8(std::string_view gbk) {
  Iconv& cd = converter(false);
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  while (cd.convert(gbk, out, true) != 0) {
    out.append(kReplacementChar);
    gbk.remove_prefix(badGbkLength(gbk));
    cd.reset();
  }
  return out;
}

std::string utf8ToGbk(std::string_view utf8) {
  Iconv& cd = converter(true);
  std::string out;
  out.reserve(utf8.size());
  while (cd.convert(utf8, out, false) != 0) {
    size_t length = utf8SequenceLength(utf8);
    if (length == 0) {
      out += '?';
      length = 1;
    } else {
      char digits[16];
      auto end = std::to_chars(digits, digits + sizeof digits,
                               static_cast<uint32_t>(decodeSequence(utf8, 0, length)))
                     .ptr;
      out.append("&#").append(digits, end).append(";");
    }
    utf8.remove_prefix(length);
    cd.reset();
  }
  return out;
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
  out += utf8ToGbk(chunk.substr(0, chunk.size() - held));
  pending_.assign(chunk.substr(chunk.size() - held));
}

void Utf8ToGbkStream::finish(std::string& out) {
  out += utf8ToGbk(pending_);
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

std::string_view trimSpacesAndTabs(std::string_view s) {
  while (!s.empty() && isSpaceOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpaceOrTab(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace orvo
