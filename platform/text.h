// Text helpers. Text is UTF-8 inside the program; "characters" are Unicode code points.
// Thread safety: every function may run on several threads at once (the GBK conversion reads
// constant tables only).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvo {

// Number of code points (an invalid byte counts as one character).
size_t charLength(std::string_view s);
// The first n code points (the whole text when shorter).
std::string leftChars(std::string_view s, size_t n);
// Code points from position start (0-based), at most n of them.
std::string midChars(std::string_view s, size_t start, size_t n = std::string::npos);

// Lower-cases ASCII and Latin-1 letters (U+00C0..U+00DE except U+00D7); other text stays.
std::string lowerText(std::string_view s);
// Key comparison without regard to case (ASCII and Latin-1).
bool equalsNoCase(std::string_view a, std::string_view b);

// `text` with & < > " ' replaced by &amp; &lt; &gt; &quot; &#39;, so that it comes back
// intact as HTML text, in a quoted attribute or in a text area.
std::string escapeHtml(std::string_view text);

// Every occurrence of `from` replaced by `to`, matching case exactly.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

// The UTF-8 form of one code point.
std::string utf8Char(char32_t cp);

// GBK (code page 936) to UTF-8; an invalid or incomplete input sequence becomes U+FFFD.
std::string gbkToUtf8(std::string_view gbk);
// UTF-8 to GBK; a character GBK lacks becomes a numeric character reference "&#N;",
// and an invalid UTF-8 byte becomes "?".
std::string utf8ToGbk(std::string_view utf8);
// Appends utf8ToGbk(utf8) to `out`.
void appendUtf8AsGbk(std::string& out, std::string_view utf8);
// UTF-8 to GBK in chunks, as a page is written: the output of all chunks and finish() is
// exactly utf8ToGbk of their concatenation, wherever the chunks are cut (a character cut
// between two chunks is held back until the next one). One object per stream; not to be
// shared between threads without a lock.
class Utf8ToGbkStream {
 public:
  // Appends the GBK form of what of `chunk` is complete to `out`.
  void write(std::string_view chunk, std::string& out);
  // Appends what was held back (an incomplete sequence becomes "?" per byte) and resets.
  void finish(std::string& out);

 private:
  std::string pending_;  // at most 3 bytes of a sequence cut at the end of a chunk
};
// Length in bytes of the well-formed UTF-8 sequence starting at s[i], or 0 when the bytes
// there are not one (a stray continuation byte, a cut sequence, an overlong form, a surrogate
// or a code point above U+10FFFF). `i` must be less than s.size().
size_t utf8SequenceLength(std::string_view s, size_t i = 0);
// Bytes taken by the character at s[i] as every function here counts characters: a
// well-formed sequence, or one byte that is not part of one. So an ASCII byte is always a
// character of its own. `i` must be less than s.size().
size_t utf8CharSize(std::string_view s, size_t i);
// True when the bytes are valid UTF-8.
bool isValidUtf8(std::string_view s);
// Valid UTF-8 stays; every byte that is not part of a well-formed sequence becomes U+FFFD.
std::string repairUtf8(std::string_view bytes);

// The charset of the pages a host sends and of the query strings and forms it receives.
enum class PageCharset { kGbk, kUtf8 };

// "gbk" or "utf-8" (also "utf8"), without regard to case; nullopt for anything else.
std::optional<PageCharset> parseCharset(std::string_view name);
// The name for a Content-Type header: "GBK" or "utf-8".
std::string_view charsetLabel(PageCharset charset);
// Bytes received in `charset` as UTF-8 text: GBK is converted, UTF-8 repaired (repairUtf8).
std::string textFromCharset(std::string_view bytes, PageCharset charset);

// The blanks the scripting platform drops around a number or a word: space and tab.
constexpr bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
// `s` without the spaces and tabs at either end.
std::string_view trimSpacesAndTabs(std::string_view s);

}  // namespace orvo
