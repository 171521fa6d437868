// Checks on the text of one SQL statement that every engine applies the same way: an engine
// runs one statement per call and refuses a text with a second statement after the first.
#pragma once

#include <optional>
#include <string_view>

namespace orvo {

// The description of the refusal of a text with a second statement after the first.
inline constexpr std::string_view kTrailingStatementText =
    "Characters found after end of SQL statement.";
// The description of the refusal of a text that holds no statement at all.
inline constexpr std::string_view kNoCommandText =
    "Command text was not set for the command object.";

// How a text is read for its end of statement.
enum class SqlDialect {
  kGeneral,   // standard SQL and MySQL/MariaDB, both readings
  kPostgres,  // PostgreSQL
};

// True when `text` holds only blanks, line breaks, ";" and comments ("-- ..." to the end of
// the line, "/* ... */" (nested in PostgreSQL), an unclosed one running to the end).
bool onlyBlanksAndComments(std::string_view text, SqlDialect dialect = SqlDialect::kGeneral);

// The text of the one statement in `sql`: up to its first ";" outside quotes and comments
// (the ";" and what follows left out), or all of it when it has none; nothing when that ";"
// is followed by anything but blanks, ";" and comments, that is by a second statement.
//
// The text is read twice, and a second statement in either reading counts: a text that hides
// a ";" from one reading, such as 'it\'s; ...', is refused by the other. When the two
// readings end the statement at different places, the text is given back whole.
//
// - kGeneral: once as standard SQL ('...' with '' inside, "...", `...` and [...], "--" and
//   "/* */" comments) and once as MySQL reads it (a backslash inside '...' and "..." takes
//   the next character along, "#" starts a comment, "--" does only before a blank, [ is no
//   quote, and "/*!" and "/*M!" open no comment, since MySQL and MariaDB run what they hold).
// - kPostgres: as PostgreSQL reads it ('...' with '' inside, E'...' with backslash escapes,
//   "..." names, $$...$$ and $tag$...$tag$ quotes, "--" comments and nested "/* */" ones),
//   once as it stands and once with backslash escapes in every '...', as a server with
//   standard_conforming_strings off reads it.
//
// An engine that parses its statements itself should find the end of the first one that way
// and check only the rest with onlyBlanksAndComments.
std::optional<std::string_view> firstStatement(std::string_view sql,
                                               SqlDialect dialect = SqlDialect::kGeneral);

}  // namespace orvo
