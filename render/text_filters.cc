// The text helpers of Graph: FormatSQL and FormatStr tidy a statement or form text, forbid
// refuses a statement that holds one of the administrator's forbidden words (how a word is
// found: render/forbidden_words.h). All three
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
#include "render/forbidden_words.h"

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

// The lower-cased words of `list`. A worker's pages read the same list until the settings
// change, so each thread keeps the split of the last list it was given (the empty list's
// split is the empty start value).
const std::vector<ForbiddenWord>& listWords(const std::string& list) {
  thread_local std::string lastList;
  thread_local std::vector<ForbiddenWord> lastWords;
  if (list != lastList) {
    std::vector<ForbiddenWord> words = forbiddenWords(lowerText(list));
    lastList = list;
    lastWords = std::move(words);
  }
  return lastWords;
}

// The lower-cased text of `str`, or nullopt when it does not read as text.
std::optional<std::string> loweredText(const Variant& str) {
  try {
    return lowerText(CStr(str));
  } catch (const ScriptError&) {
    return std::nullopt;
  }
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
  const std::vector<ForbiddenWord>* words = nullptr;
  try {
    list = CStr(session().get("forbid"));
    words = &listWords(list);
  } catch (const ScriptError&) {
  }

  // A text that does not read as text holds no word.
  if (words == nullptr || words->empty()) return Variant(short{0});
  const std::optional<std::string> lowered = loweredText(str);
  if (!lowered) return Variant(short{0});
  if (!holdsForbiddenWord(*lowered, *words)) return Variant(short{0});
  try {
    response().write(std::string(kRefusalHead) + list + std::string(kRefusalTail));
  } catch (const ScriptError&) {
  }
  return Variant(short{1});
}

}  // namespace orvo
