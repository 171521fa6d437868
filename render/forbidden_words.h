// The administrator's forbidden words (the session value "forbid": words separated by ","):
// how Graph::forbid finds one in a statement, and what the list says about the connections
// that chart and workbench statements run on.
//
// A statement holds a word when, in its lower-cased text after forbid's rewriting:
// - the word as listed (blanks around it included) is followed by a blank, anywhere, even
//   inside a longer word (the filter's classic test), or
// - the word, without the blanks around it, stands between characters that cannot belong to
//   a name: the start or end of the text, a blank, tab or line break, a bracket, an operator,
//   ";", ",", a comment's "/*", "*/" or "--", a backquote. Name characters are letters,
//   digits, "_", "$" and every non-ASCII character. The single quote counts as a name
//   character: a word right inside a text literal, as in where a = 'drop', is data and passes
//   (the classic test lets it pass too). The version digits of an executable comment
//   ("/*!50000delete") do not hide a word. A word that begins or ends with a character that
//   is not a name character needs no separator on that side.
// Both tests ignore case (ASCII and Latin-1, as lowerText does).
//
// Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// One word of a lower-cased list, in the two forms the tests look for.
struct ForbiddenWord {
  std::string spaced;  // the word as listed, followed by one blank
  std::string bare;    // the word without blanks and tabs around it; "" when nothing is left
};

// The words of a lower-cased list, split at every ",". An empty list holds no words (it
// forbids nothing); an empty piece, as after a trailing ",", is a word of its own (whose
// spaced form, a lone blank, is in every statement with a blank).
std::vector<ForbiddenWord> forbiddenWords(std::string_view loweredList);

// True when the lower-cased, rewritten `statement` holds one of `words` (see above).
bool holdsForbiddenWord(std::string_view statement, const std::vector<ForbiddenWord>& words);

// True when `list` (as configured; case is ignored) forbids a word that starts a statement
// which writes: changes data or schema, runs a procedure or changes the engine's settings
// (alter, attach, call, copy, create, delete, detach, drop, exec, execute, grant, insert,
// load, lock, merge, pragma, reindex, rename, replace, revoke, truncate, update, upsert,
// vacuum). Chart and workbench statements of such an installation run on read-only
// connections.
bool forbidsWriting(std::string_view list);

}  // namespace orvo
