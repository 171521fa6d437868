// The single-statement checks shared by the engines: what may follow the end of a statement,
// and where a statement ends when the engine does not say. Both readings of a text err on the
// side of finding a second statement: an unclosed quote or comment runs to the end.
#include "platform/statement_check.h"

namespace orvo {
namespace {

// How a text is read: which quotes and comments there are and what a backslash does.
struct Reading {
  bool backslashEscapes;  // inside '...' and "..." a backslash takes the next character along
  bool hashComments;      // "#" starts a comment to the end of the line
  bool dashNeedsBlank;    // "--" starts a comment only before a blank or at the end
  bool brackets;          // [...] quotes a name
};

constexpr Reading kStandard{false, false, false, true};
constexpr Reading kMysql{true, true, true, false};

// Every character an SQL engine reads as white space.
bool isSqlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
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
  if (opening == "/*") {
    size_t end = text.find("*/", i + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
  }
  return std::string_view::npos;
}

// The position after the quoted part that starts at text[i], or npos when none starts there.
// A doubled quote inside reads as two quoted parts back to back, which ends the same way.
size_t afterQuoted(std::string_view text, size_t i, const Reading& reading) {
  char closing = 0;
  bool escapes = false;
  switch (text[i]) {
    case '\'':
    case '"':
      closing = text[i];
      escapes = reading.backslashEscapes;
      break;
    case '`':
      closing = '`';
      break;
    case '[':
      if (!reading.brackets) return std::string_view::npos;
      closing = ']';
      break;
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
    if (size_t next = afterComment(sql, i, reading); next != std::string_view::npos) {
      i = next;
    } else if (size_t next = afterQuoted(sql, i, reading); next != std::string_view::npos) {
      i = next;
    } else {
      ++i;
    }
  }
  return {};
}

}  // namespace

bool onlyBlanksAndComments(std::string_view text) {
  return onlyBlanksAndCommentsIn(text, kStandard);
}

std::optional<std::string_view> firstStatement(std::string_view sql) {
  StatementEnd standard = statementEndIn(sql, kStandard);
  StatementEnd mysql = statementEndIn(sql, kMysql);
  if (standard.secondStatement || mysql.secondStatement) return std::nullopt;
  if (standard.semicolon != mysql.semicolon) return sql;
  return sql.substr(0, standard.semicolon);
}

}  // namespace orvo
