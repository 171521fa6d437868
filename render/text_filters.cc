// The text helpers of Graph: FormatSQL and FormatStr tidy a statement or form text, forbid
// refuses a statement that holds one of the administrator's forbidden words. All three
// rewrite their argument in place and skip any step that fails (a Null argument, which does
// not read as text, passes through unchanged); none raises an error to its caller.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/graph.h"
#include "platform/convert.h"
#include "platform/error.h"
#include "platform/text.h"

namespace orvo {
namespace {

// Character code 255 of the server's code page, taken as U+00FF (Latin small y with
// diaeresis), in UTF-8.
constexpr std::string_view kCode255 = "\xC3\xBF";

constexpr std::string_view kRefusalHead = " SQL语句权限错误,不允许执行如下语句 ! ( ";
constexpr std::string_view kRefusalTail = " ) ";

// Replaces every `from` by `to` in the text of `str`; a value that does not read as text
// stays as it is. A text without `from` is left as it is, without a copy; any other value
// becomes its text.
void replaceIn(Variant& str, std::string_view from, std::string_view to) {
  if (str.isString() && str.str().find(from) == std::string::npos) return;
  try {
    str = Variant(replaceAll(CStr(str), from, to));
  } catch (const ScriptError&) {
  }
}

// The words of a forbidden-word list, split at every ",". An empty list holds no words
// (so it forbids nothing); an empty piece, as after a trailing ",", is a word of its own.
std::vector<std::string> splitWords(std::string_view list) {
  std::vector<std::string> words;
  if (list.empty()) return words;
  for (size_t start = 0;;) {
    size_t comma = list.find(',', start);
    words.emplace_back(list.substr(start, comma - start));
    if (comma == std::string_view::npos) return words;
    start = comma + 1;
  }
}

// The lower-cased text of `str`, or nullopt when it does not read as text.
std::optional<std::string> loweredText(const Variant& str) {
  try {
    return lowerText(CStr(str));
  } catch (const ScriptError&) {
    return std::nullopt;
  }
}

// True when `lowered` holds `word` followed by a space.
bool holdsWord(std::string_view lowered, const std::string& word) {
  return lowered.find(word + " ") != std::string_view::npos;
}

}  // namespace

Variant Graph::FormatSQL(Variant& str) {
  replaceIn(str, "  ", " ");
  replaceIn(str, "\"", "");
  return str;
}

Variant Graph::FormatStr(Variant& str) {
  // Escaping runs before line feeds go, so "<", LF, "%" ends as "<%".
  replaceIn(str, "<%", "&lt;%");
  replaceIn(str, "%>", "%&gt;");
  replaceIn(str, "\n", "");
  replaceIn(str, "\"", "");
  return str;
}

Variant Graph::forbid(Variant& str) {
  replaceIn(str, "  ", " ");
  replaceIn(str, "\"", "");
  replaceIn(str, "\r", " ");
  replaceIn(str, "\n", " ");
  replaceIn(str, kCode255, " ");

  std::string list;
  std::vector<std::string> words;
  try {
    list = CStr(session().get("forbid"));
    words = splitWords(lowerText(list));
  } catch (const ScriptError&) {
  }

  // A text that does not read as text holds no word.
  const std::optional<std::string> lowered = words.empty() ? std::nullopt : loweredText(str);
  if (!lowered) return Variant(short{0});
  for (const std::string& word : words) {
    if (!holdsWord(*lowered, word)) continue;
    try {
      response().write(std::string(kRefusalHead) + list + std::string(kRefusalTail));
    } catch (const ScriptError&) {
    }
    return Variant(short{1});
  }
  return Variant(short{0});
}

}  // namespace orvo
