// Finding the administrator's forbidden words in a statement, and the writing words among
// them.
#include "render/forbidden_words.h"

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace orvo {
namespace {

// The words that start a statement which writes, sorted.
constexpr std::array<std::string_view, 24> kWritingWords = {
    "alter",   "attach",  "call",    "copy",   "create",   "delete", "detach", "drop",
    "exec",    "execute", "grant",   "insert", "load",     "lock",   "merge",  "pragma",
    "reindex", "rename",  "replace", "revoke", "truncate", "update", "upsert", "vacuum"};

static_assert(std::is_sorted(kWritingWords.begin(), kWritingWords.end()));

// A character that may stand inside a name, or inside a text literal right by a word.
bool isNameChar(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '\'';
}

std::string_view trimmedWord(std::string_view word) {
  while (!word.empty() && isSpaceOrTab(word.front())) word.remove_prefix(1);
  while (!word.empty() && isSpaceOrTab(word.back())) word.remove_suffix(1);
  return word;
}

// True when what stands before text[at] ends a name: the start of the text, a character that
// cannot be in a name, or the version digits right after the "!" of an executable comment
// ("/*!50000" and "/*M!100000" run the text that follows them).
bool separatedBefore(std::string_view text, size_t at) {
  if (at == 0 || !isNameChar(text[at - 1])) return true;
  size_t digits = at;
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  return digits < at && digits > 0 && text[digits - 1] == '!';
}

bool separatedAfter(std::string_view text, size_t end) {
  return end == text.size() || !isNameChar(text[end]);
}

// True when `word` stands in `text` with no name character against either of its ends where
// the word itself ends in a name character.
bool standsAlone(std::string_view text, std::string_view word) {
  const bool needsBefore = isNameChar(word.front());
  const bool needsAfter = isNameChar(word.back());
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    if ((!needsBefore || separatedBefore(text, at)) &&
        (!needsAfter || separatedAfter(text, at + word.size()))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<ForbiddenWord> forbiddenWords(std::string_view loweredList) {
  std::vector<ForbiddenWord> words;
  if (loweredList.empty()) return words;
  for (size_t start = 0;;) {
    size_t comma = loweredList.find(',', start);
    std::string_view piece = loweredList.substr(start, comma - start);
    words.push_back({std::string(piece) + ' ', std::string(trimmedWord(piece))});
    if (comma == std::string_view::npos) return words;
    start = comma + 1;
  }
}

bool holdsForbiddenWord(std::string_view statement, const std::vector<ForbiddenWord>& words) {
  return std::any_of(words.begin(), words.end(), [&](const ForbiddenWord& word) {
    return statement.find(word.spaced) != std::string_view::npos ||
           (!word.bare.empty() && standsAlone(statement, word.bare));
  });
}

bool forbidsWriting(std::string_view list) {
  const std::vector<ForbiddenWord> words = forbiddenWords(lowerText(list));
  return std::any_of(words.begin(), words.end(), [](const ForbiddenWord& word) {
    return std::binary_search(kWritingWords.begin(), kWritingWords.end(), word.bare);
  });
}

}  // namespace orvo
