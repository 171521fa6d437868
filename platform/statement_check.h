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

// True when `text` holds only blanks, line breaks, ";" and comments ("-- ..." to the end of
// the line, "/* ... */", an unclosed one running to the end).
bool onlyBlanksAndComments(std::string_view text);

// The text of the one statement in `sql`: up to its first ";" outside quotes and comments
// (the ";" and what follows left out), or all of it when it has none; nothing when that ";"
// is followed by anything but blanks, ";" and comments, that is by a second statement.
//
// The text is read twice, once as standard SQL ('...' with '' inside, "...", `...` and [...],
// "--" and "/* */" comments) and once as MySQL reads it (a backslash inside '...' and "..."
// takes the next character along, "#" starts a comment, "--" does only before a blank, [ is
// no quote), and a second statement in either reading counts: a text that hides a ";" from
// one reading, such as 'it\'s; ...', is refused by the other. When the two readings end the
// statement at different places, the text is given back whole.
//
// An engine that parses its statements itself should find the end of the first one that way
// and check only the rest with onlyBlanksAndComments.
std::optional<std::string_view> firstStatement(std::string_view sql);

}  // namespace orvo
