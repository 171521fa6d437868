// The single-statement checks shared by the engines: what may follow the end of a statement,
// and where a statement ends when the engine does not say. Every reading of a text errs on
// the side of finding a second statement: an unclosed quote or comment runs to the end.
#include "platform/statement_check.h"

#include <array>

namespace orvo {
namespace {

// How a text is read: which quotes and comments there are and what a backslash does.
struct Reading {
  bool backslashEscapes;  // inside '...' and "..." a backslash takes the next character along
  bool hashComments;      // "#" starts a comment to the end of the line
  bool dashNeedsBlank;    // "--" starts a comment only before a blank or at the end
  bool brackets;          // [...] quotes a name
  bool backticks;         // `...` quotes a name
  bool executableComments;  // "/*!" and "/*M!" open text that runs: no comment
  bool nestedComments;    // "/*" inside "/* ... */" opens a comment of its own
  bool dollarQuotes;      // $$...$$ and $tag$...$tag$ quote a text
  bool escapeStrings;     // E'...' takes backslash escapes (and only the single quote does)
};

constexpr Reading kStandard{false, false, false, true, true, false, false, false, false};
constexpr Reading kMysql{true, true, true, false, true, true, false, false, false};
// PostgreSQL with standard_conforming_strings on (the default) and off.
constexpr Reading kPostgres{false, false, false, false, false, false, true, true, true};
constexpr Reading kPostgresBackslash{true, false, false, false, false, false, true, true, true};

// Every character an SQL engine reads as white space.
bool isSqlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A character that may go on a name (PostgreSQL's identifiers and dollar-quote tags).
bool isNameChar(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

bool continuesName(std::string_view text, size_t i) {
  return i > 0 && (isNameChar(text[i - 1]) || text[i - 1] == '$');
}

// The position after the block comment that opens at text[i] ("/*"), nested ones included
// where the reading has them; the end of the text when it is left open.
size_t afterBlockComment(std::string_view text, size_t i, const Reading& reading) {
  size_t depth = 1;
  for (size_t j = i + 2; j + 1 < text.size(); ++j) {
    if (text[j] == '*' && text[j + 1] == '/') {
      if (--depth == 0) return j + 2;
      ++j;
    } else if (reading.nestedComments && text[j] == '/' && text[j + 1] == '*') {
      ++depth;
      ++j;
    }
  }
  return text.size();
}

// The position after the comment that starts at text[i], or npos when none starts there. A
// comment left open runs to the end of the text.
size_t afterComment(std::string_view text, size_t i, const Reading& reading) {
  std::string_view opening = text.substr(i, 2);
  bool dashes = opening == "--" &&
                (!reading.dashNeedsBlank || i + 2 == text.size() || isSqlSpace(text[i + 2]));
  if (dashes || (reading.hashComments && text[i] == '#')) {
    size_t end = text.find('\n', i + 1);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  if (opening != "/*") return std::string_view::npos;
  // MySQL runs what an executable comment holds: it is read as text of the statement.
  if (reading.executableComments && (text.substr(i, 3) == "/*!" || text.substr(i, 4) == "/*M!")) {
    return std::string_view::npos;
  }
  return afterBlockComment(text, i, reading);
}

// The position after the dollar quote that opens at text[i] ("$$" or "$tag$"), or npos when
// none opens there (a parameter such as $1, or a "$" inside a name).
size_t afterDollarQuote(std::string_view text, size_t i) {
  if (continuesName(text, i)) return std::string_view::npos;
  size_t j = i + 1;
  if (j < text.size() && text[j] >= '0' && text[j] <= '9') return std::string_view::npos;
  while (j < text.size() && isNameChar(text[j])) ++j;
  if (j >= text.size() || text[j] != '$') return std::string_view::npos;
  std::string_view tag = text.substr(i, j - i + 1);
  size_t close = text.find(tag, j + 1);
  return close == std::string_view::npos ? text.size() : close + tag.size();
}

// True when the quote at text[i] opens an escape string (E'...' or e'...').
bool opensEscapeString(std::string_view text, size_t i, const Reading& reading) {
  return reading.escapeStrings && text[i] == '\'' && i > 0 &&
         (text[i - 1] == 'E' || text[i - 1] == 'e') && !continuesName(text, i - 1);
}

// The position after the quoted part that starts at text[i], or npos when none starts there.
// A doubled quote inside reads as two quoted parts back to back, which ends the same way.
size_t afterQuoted(std::string_view text, size_t i, const Reading& reading) {
  char closing = 0;
  bool escapes = false;
  switch (text[i]) {
    case '\'':
      closing = '\'';
      escapes = reading.backslashEscapes || opensEscapeString(text, i, reading);
      break;
    case '"':
      closing = '"';
      escapes = reading.backslashEscapes && !reading.dollarQuotes;  // PostgreSQL: a name
      break;
    case '`':
      if (!reading.backticks) return std::string_view::npos;
      closing = '`';
      break;
    case '[':
      if (!reading.brackets) return std::string_view::npos;
      closing = ']';
      break;
    case '$':
      return reading.dollarQuotes ? afterDollarQuote(text, i) : std::string_view::npos;
    default:
      return std::string_view::npos;
  }
  for (size_t j = i + 1; j < text.size(); ++j) {
    if (escapes && text[j] == '\\') {
      ++j;
    } else if (text[j] == closing) {
      return j + 1;
    }
  }
  return text.size();
}

bool onlyBlanksAndCommentsIn(std::string_view text, const Reading& reading) {
  size_t i = 0;
  while (i < text.size()) {
    if (isSqlSpace(text[i]) || text[i] == ';') {
      ++i;
    } else if (size_t next = afterComment(text, i, reading); next != std::string_view::npos) {
      i = next;
    } else {
      return false;
    }
  }
  return true;
}

// Where the statement ends in one reading: the position of its first ";" outside quotes and
// comments, npos when it has none, and whether a second statement follows.
struct StatementEnd {
  size_t semicolon = std::string_view::npos;
  bool secondStatement = false;
};

StatementEnd statementEndIn(std::string_view sql, const Reading& reading) {
  size_t i = 0;
  while (i < sql.size()) {
    if (sql[i] == ';') return {i, !onlyBlanksAndCommentsIn(sql.substr(i + 1), reading)};
    if (size_t commentEnd = afterComment(sql, i, reading); commentEnd != std::string_view::npos) {
      i = commentEnd;
    } else if (size_t quoteEnd = afterQuoted(sql, i, reading); quoteEnd != std::string_view::npos) {
      i = quoteEnd;
    } else {
      ++i;
    }
  }
  return {};
}

// The one statement of `sql` when every reading finds one (see firstStatement).
std::optional<std::string_view> firstStatementIn(std::string_view sql, const Reading& one,
                                                 const Reading& other) {
  StatementEnd first = statementEndIn(sql, one);
  StatementEnd second = statementEndIn(sql, other);
  if (first.secondStatement || second.secondStatement) return std::nullopt;
  if (first.semicolon != second.semicolon) return sql;
  return sql.substr(0, first.semicolon);
}

}  // namespace

bool onlyBlanksAndComments(std::string_view text, SqlDialect dialect) {
  return onlyBlanksAndCommentsIn(text, dialect == SqlDialect::kPostgres ? kPostgres : kStandard);
}

std::optional<std::string_view> firstStatement(std::string_view sql, SqlDialect dialect) {
  if (dialect == SqlDialect::kPostgres) return firstStatementIn(sql, kPostgres, kPostgresBackslash);
  return firstStatementIn(sql, kStandard, kMysql);
}

}  // namespace orvo
