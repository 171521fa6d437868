// The Jet-to-SQLite rewrite: the statement is cut into tokens (blanks and comments ride along
// in front of the token they precede), words and literals are rewritten one by one, then the
// operators SQLite lacks are folded into function calls over their operands, in Jet's order
// of precedence, and last TOP moves to a LIMIT at the end.
#include "platform/sqlite/jet_dialect.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/date.h"
#include "platform/text.h"

namespace orvo {
namespace {

enum class Kind { kWord, kNumber, kString, kName, kPunct, kGroup, kOther };

struct Token {
  Kind kind;
  std::string text;    // as it is written out
  std::string before;  // blanks and comments in front of it
};

bool isWordByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  // The tokens; `tail` gets the blanks and comments after the last one.
  std::vector<Token> tokens(std::string& tail) {
    std::vector<Token> out;
    for (;;) {
      std::string before = blanksAndComments();
      if (i_ >= s_.size()) {
        tail = std::move(before);
        return out;
      }
      Token token = next();
      token.before = std::move(before);
      out.push_back(std::move(token));
    }
  }

 private:
  std::string blanksAndComments() {
    size_t start = i_;
    for (;;) {
      if (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) {
        ++i_;
      } else if (s_.substr(i_, 2) == "--") {
        size_t end = s_.find('\n', i_);
        i_ = end == std::string_view::npos ? s_.size() : end;
      } else if (s_.substr(i_, 2) == "/*") {
        size_t end = s_.find("*/", i_ + 2);
        i_ = end == std::string_view::npos ? s_.size() : end + 2;
      } else {
        return std::string(s_.substr(start, i_ - start));
      }
    }
  }

  // The end of a run quoted by `close` from i_ (a doubled `close` stays inside), or npos.
  size_t quotedEnd(char close) const {
    for (size_t k = i_ + 1; k < s_.size(); ++k) {
      if (s_[k] != close) continue;
      if (close != ']' && k + 1 < s_.size() && s_[k + 1] == close) {
        ++k;
        continue;
      }
      return k + 1;
    }
    return std::string_view::npos;
  }

  Token take(Kind kind, size_t end) {
    Token token{kind, std::string(s_.substr(i_, end - i_)), {}};
    i_ = end;
    return token;
  }

  Token next() {
    const char c = s_[i_];
    if (c == '\'' || c == '[' || c == '`') {
      size_t end = quotedEnd(c == '[' ? ']' : c);
      if (end == std::string_view::npos) return take(Kind::kOther, s_.size());
      return take(c == '\'' ? Kind::kString : Kind::kName, end);
    }
    if (c == '"') return doubleQuoted();
    if (c == '#') return dateLiteral();
    if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1]))) return number();
    if (isWordByte(c)) {
      size_t end = i_;
      while (end < s_.size() && isWordByte(s_[end])) ++end;
      return take(Kind::kWord, end);
    }
    for (std::string_view pair : {"<>", "<=", ">=", "==", "!=", "||"}) {
      if (s_.substr(i_, 2) == pair) return take(Kind::kPunct, i_ + 2);
    }
    return take(Kind::kPunct, i_ + 1);
  }

  // "..." is a text: written in single quotes, a doubled "" inside is one ", a ' is doubled.
  Token doubleQuoted() {
    size_t end = quotedEnd('"');
    if (end == std::string_view::npos) return take(Kind::kOther, s_.size());
    std::string inner = replaceAll(s_.substr(i_ + 1, end - i_ - 2), "\"\"", "\"");
    i_ = end;
    return {Kind::kString, "'" + replaceAll(inner, "'", "''") + "'", {}};
  }

  Token dateLiteral() {
    size_t close = s_.find('#', i_ + 1);
    if (close != std::string_view::npos) {
      std::string text = jetDateLiteralText(s_.substr(i_ + 1, close - i_ - 1));
      if (!text.empty()) {
        i_ = close + 1;
        return {Kind::kString, "'" + text + "'", {}};
      }
    }
    return take(Kind::kOther, i_ + 1);  // SQLite refuses it
  }

  Token number() {
    size_t end = i_;
    while (end < s_.size() && (isDigit(s_[end]) || s_[end] == '.')) ++end;
    if (end < s_.size() && (s_[end] == 'e' || s_[end] == 'E')) {
      size_t exp = end + 1;
      if (exp < s_.size() && (s_[exp] == '+' || s_[exp] == '-')) ++exp;
      if (exp < s_.size() && isDigit(s_[exp])) {
        end = exp;
        while (end < s_.size() && isDigit(s_[end])) ++end;
      }
    }
    return take(Kind::kNumber, end);
  }

  std::string_view s_;
  size_t i_ = 0;
};

// Words that begin or join clauses: never an operand, nor the name of a function call.
bool isKeyword(const Token& t) {
  static constexpr std::string_view kKeywords[] = {
      "SELECT", "FROM", "WHERE",  "AND",      "OR",     "NOT",    "ON",    "THEN",  "ELSE",
      "WHEN",   "CASE", "END",    "IN",       "LIKE",   "IS",     "BY",    "AS",    "BETWEEN",
      "HAVING", "SET",  "VALUES", "DISTINCT", "ALL",    "GROUP",  "ORDER", "UNION", "JOIN",
      "INNER",  "LEFT", "RIGHT",  "OUTER",    "MOD",    "EXISTS", "ASC",   "DESC",  "LIMIT",
      "TOP",    "INTO", "UPDATE", "DELETE",   "INSERT", "ESCAPE"};
  if (t.kind != Kind::kWord) return false;
  const std::string word = upper(t.text);
  for (std::string_view k : kKeywords) {
    if (word == k) return true;
  }
  return false;
}

bool isWord(const Token& t, std::string_view word) {
  return t.kind == Kind::kWord && upper(t.text) == word;
}

bool isPunct(const Token& t, std::string_view p) { return t.kind == Kind::kPunct && t.text == p; }

// Tokens as one operand: words, names, numbers, texts and groups already folded.
bool isAtom(const Token& t) {
  return (t.kind == Kind::kWord && !isKeyword(t)) || t.kind == Kind::kName ||
         t.kind == Kind::kNumber || t.kind == Kind::kString || t.kind == Kind::kGroup;
}

// The statement as tokens, with the operand search and the folding of operators.
class Rewriter {
 public:
  Rewriter(std::vector<Token> tokens, std::string tail)
      : t_(std::move(tokens)), tail_(std::move(tail)) {}

  std::string run() {
    rewriteWords();
    using Ops = std::initializer_list<std::string_view>;
    fold([this](size_t i) { return isPunct(t_[i], "\\") ? "jet_intdiv" : ""; }, Ops{"*", "/"});
    fold([this](size_t i) { return isWord(t_[i], "MOD") ? "jet_mod" : ""; }, Ops{"*", "/"});
    fold(
        [this](size_t i) {
          if (isSign(i)) return "";
          return isPunct(t_[i], "+") ? "jet_add" : isPunct(t_[i], "-") ? "jet_sub" : "";
        },
        Ops{"*", "/", "%"});
    fold([this](size_t i) { return isPunct(t_[i], "&") ? "jet_concat" : ""; }, Ops{"*", "/", "%"});
    moveTopToLimit();
    return join(0, t_.size()) + tail_;
  }

 private:
  void rewriteWords() {
    for (size_t i = 0; i < t_.size(); ++i) {
      Token& t = t_[i];
      if (isWord(t, "TRUE")) {
        t = {Kind::kNumber, "-1", t.before};
      } else if (isWord(t, "FALSE")) {
        t = {Kind::kNumber, "0", t.before};
      } else if (isKeywordCall(i)) {
        t.text = "jet_" + t.text;  // SQLite reads the word as a keyword only
      } else if (isPunct(t, "/")) {
        t.text = "* 1.0 /";  // a division with a fraction, as Jet's
      } else if (isWord(t, "DISTINCTROW") && i > 0 && isWord(t_[i - 1], "SELECT")) {
        t_.erase(t_.begin() + static_cast<std::ptrdiff_t>(i--));
      }
    }
  }

  // True for Left(, Right( and IsNull(: functions whose names SQLite reads as keywords.
  bool isKeywordCall(size_t i) const {
    const Token& t = t_[i];
    return (isWord(t, "LEFT") || isWord(t, "RIGHT") || isWord(t, "ISNULL")) && i + 1 < t_.size() &&
           isPunct(t_[i + 1], "(");
  }

  std::string join(size_t from, size_t to) const {
    std::string out;
    for (size_t i = from; i < to; ++i) out += t_[i].before + t_[i].text;
    return out;
  }

  bool isRunOp(size_t i, std::initializer_list<std::string_view> ops) const {
    if (i >= t_.size() || t_[i].kind != Kind::kPunct) return false;
    for (std::string_view op : ops) {
      if (t_[i].text == op || (op == "/" && t_[i].text == "* 1.0 /")) return true;
    }
    return false;
  }

  // The index of the paren (or CASE / END) matching the one at `i`, searching in `step`
  // direction.
  std::optional<size_t> matching(size_t i, int step) const {
    int depth = 0;
    for (size_t k = i; k < t_.size(); k += static_cast<size_t>(step)) {
      if (isPunct(t_[k], "(") || isWord(t_[k], "CASE")) depth += step;
      if (isPunct(t_[k], ")") || isWord(t_[k], "END")) depth -= step;
      if (depth == 0) return k;
      if (k == 0) break;
    }
    return std::nullopt;
  }

  // True when a "+" or "-" at `i` is a sign rather than an operator.
  bool isSign(size_t i) const {
    if (!isPunct(t_[i], "-") && !isPunct(t_[i], "+")) return false;
    if (i == 0) return true;
    const Token& prev = t_[i - 1];
    return prev.kind == Kind::kPunct ? !isPunct(prev, ")") : isKeyword(prev);
  }

  // The first index of the term that ends at `end`, or nothing.
  std::optional<size_t> termStart(size_t end) const {
    size_t start = end;
    if (isPunct(t_[end], ")") || isWord(t_[end], "END")) {
      std::optional<size_t> open = matching(end, -1);
      if (!open) return std::nullopt;
      start = *open;
      if (isPunct(t_[start], "(") && start > 0 && t_[start - 1].kind == Kind::kWord &&
          !isKeyword(t_[start - 1])) {
        --start;
      }
    } else if (!isAtom(t_[end])) {
      return std::nullopt;
    }
    while (start >= 2 && isPunct(t_[start - 1], ".") && isAtom(t_[start - 2])) start -= 2;
    while (start >= 1 && isSign(start - 1)) --start;
    return start;
  }

  // One past the last index of the term that starts at `start`, or nothing.
  std::optional<size_t> termEnd(size_t start) const {
    size_t i = start;
    while (i < t_.size() && isSign(i)) ++i;
    if (i >= t_.size()) return std::nullopt;
    if (isPunct(t_[i], "(") || isWord(t_[i], "CASE")) {
      std::optional<size_t> close = matching(i, 1);
      return close ? std::optional<size_t>(*close + 1) : std::nullopt;
    }
    if (!isAtom(t_[i])) return std::nullopt;
    ++i;
    while (i + 1 < t_.size() && isPunct(t_[i], ".") && isAtom(t_[i + 1])) i += 2;
    if (i < t_.size() && isPunct(t_[i], "(") && t_[i - 1].kind == Kind::kWord) {
      std::optional<size_t> close = matching(i, 1);
      if (!close) return std::nullopt;
      i = *close + 1;
    }
    return i;
  }

  // Folds every operator `functionOf` names a function for (it gives "" for other tokens),
  // left to right, into `function(left, right)`; an operand runs on over the operators
  // `runOps` (those that bind tighter and are not folded yet).
  void fold(const std::function<const char*(size_t)>& functionOf,
            std::initializer_list<std::string_view> runOps) {
    for (size_t i = 1; i + 1 < t_.size(); ++i) {
      const std::string_view function = functionOf(i);
      if (function.empty()) continue;
      std::optional<size_t> left = termStart(i - 1);
      while (left && *left >= 2 && isRunOp(*left - 1, runOps)) left = termStart(*left - 2);
      std::optional<size_t> right = termEnd(i + 1);
      while (right && isRunOp(*right, runOps)) right = termEnd(*right + 1);
      if (!left || !right) continue;  // left as it stands: SQLite refuses or reads it
      Token group{Kind::kGroup,
                  std::string(function) + "(" + join(*left, i) + "," + join(i + 1, *right) + ")",
                  t_[*left].before};
      group.text.erase(function.size() + 1, t_[*left].before.size());
      t_.erase(t_.begin() + static_cast<std::ptrdiff_t>(*left),
               t_.begin() + static_cast<std::ptrdiff_t>(*right));
      t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(*left), std::move(group));
      i = *left;
    }
  }

  // SELECT [DISTINCT] TOP n [PERCENT] at the start becomes a LIMIT at the end.
  void moveTopToLimit() {
    if (t_.empty() || !isWord(t_[0], "SELECT")) return;
    size_t top = isWord(t_.size() > 1 ? t_[1] : t_[0], "DISTINCT") ? 2 : 1;
    if (top + 1 >= t_.size() || !isWord(t_[top], "TOP") || t_[top + 1].kind != Kind::kNumber) {
      return;
    }
    for (const Token& t : t_) {
      if (isWord(t, "UNION") || isWord(t, "LIMIT") || isWord(t, "EXCEPT") ||
          isWord(t, "INTERSECT")) {
        return;
      }
    }
    const std::string count = t_[top + 1].text;
    const bool percent = top + 2 < t_.size() && isWord(t_[top + 2], "PERCENT");
    t_.erase(t_.begin() + static_cast<std::ptrdiff_t>(top),
             t_.begin() + static_cast<std::ptrdiff_t>(top + (percent ? 3 : 2)));
    size_t end = t_.size();
    if (end > 0 && isPunct(t_[end - 1], ";")) --end;
    const std::string statement = join(0, end);
    std::string limit = " LIMIT " + count;
    if (percent) {
      // n percent of the rows, rounded up to a whole row.
      limit =
          " LIMIT (SELECT CAST(x AS INTEGER) + (x > CAST(x AS INTEGER)) FROM (SELECT "
          "count(*) * " +
          count + " / 100.0 AS x FROM (" + statement + ")))";
    }
    t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(end), Token{Kind::kOther, limit, {}});
  }

  std::vector<Token> t_;
  std::string tail_;
};

// Reads "m<sep>d<sep>y" (y of 4 digits, or 2: 30..99 are 19xx, 00..29 are 20xx) at the
// start of `text`; returns the ISO form and leaves `rest` with what follows.
std::optional<std::string> usDate(std::string_view text, std::string_view& rest) {
  int parts[3] = {0, 0, 0};
  size_t i = 0;
  size_t yearDigits = 0;
  char separator = 0;
  for (int p = 0; p < 3; ++p) {
    size_t start = i;
    while (i < text.size() && isDigit(text[i]) && i - start < 4) {
      parts[p] = parts[p] * 10 + (text[i] - '0');
      ++i;
    }
    if (i == start || (p < 2 && i - start > 2)) return std::nullopt;
    if (p == 2) yearDigits = i - start;
    if (p < 2) {
      if (i >= text.size() || (text[i] != '/' && text[i] != '-')) return std::nullopt;
      if (separator != 0 && text[i] != separator) return std::nullopt;
      separator = text[i++];
    }
  }
  if (yearDigits != 2 && yearDigits != 4) return std::nullopt;
  int year = parts[2];
  if (yearDigits == 2) year += year < 30 ? 2000 : 1900;
  rest = text.substr(i);
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, parts[0], parts[1]);
  return std::string(iso);
}

}  // namespace

std::string jetDateLiteralText(std::string_view content) {
  std::string_view text = trimSpacesAndTabs(content);
  std::optional<double> days = parseDate(text);
  if (!days) {
    std::string_view rest;
    std::optional<std::string> iso = usDate(text, rest);
    if (iso) days = parseDate(*iso + std::string(rest));
  }
  return days ? dateText(*days) : std::string();
}

std::string jetToSqlite(std::string_view jet) {
  std::string tail;
  std::vector<Token> tokens = Lexer(jet).tokens(tail);
  return Rewriter(std::move(tokens), std::move(tail)).run();
}

}  // namespace orvo
