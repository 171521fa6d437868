// The Jet functions over texts and numbers, the operators the rewrite folds into calls, the
// aggregates, and the registration of all of them (the date functions: jet_date_functions.cc).
#include "platform/sqlite/jet_functions.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/column_values.h"
#include "platform/convert.h"
#include "platform/error.h"
#include "platform/sqlite/jet_function_list.h"
#include "platform/sqlite/transient_bytes.h"
#include "platform/text.h"

namespace orvo {
namespace {

// ---- crossing between SQLite values and Variants ----

Variant fromSqlite(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return wholeValue(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
      return Variant(sqlite3_value_double(value));
    case SQLITE_NULL:
      return Variant::null();
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return Variant(
          std::string(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value))));
    }
  }
}

void toSqlite(sqlite3_context* context, const Variant& v) {
  switch (v.type()) {
    case VarType::Integer:
      sqlite3_result_int64(context, v.integer());
      break;
    case VarType::Long:
      sqlite3_result_int64(context, v.lng());
      break;
    case VarType::Double:
      sqlite3_result_double(context, v.dbl());
      break;
    case VarType::Boolean:
      sqlite3_result_int(context, v.boolean() ? -1 : 0);
      break;
    case VarType::Empty:
    case VarType::Null:
      sqlite3_result_null(context);
      break;
    default: {
      std::string text = CStr(v);
      sqlite3_result_text64(context, text.data(), text.size(), kSqliteCopiesBytes, SQLITE_UTF8);
    }
  }
}

// Runs `work`, turning an error into the statement's error.
template <typename Work>
void guarded(sqlite3_context* context, Work&& work) {
  try {
    work();
  } catch (const ScriptError& e) {
    sqlite3_result_error(context, e.description().c_str(), -1);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

// The longest text the running function may make: its connection's SQLITE_LIMIT_LENGTH
// (the page's byte limit within a page), read as each call starts.
thread_local size_t lengthLimit = 0;

void callScalar(sqlite3_context* context, int argc, sqlite3_value** argv) {
  const auto* f = static_cast<const JetFunction*>(sqlite3_user_data(context));
  lengthLimit = static_cast<size_t>(
      sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1));
  if (argc < f->minArgs || argc > f->maxArgs) {
    std::string message = "wrong number of arguments to function " + std::string(f->name) + "()";
    sqlite3_result_error(context, message.c_str(), -1);
    return;
  }
  guarded(context, [&] {
    JetArgs args;
    args.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) args.push_back(fromSqlite(argv[i]));
    toSqlite(context, f->fn(args));
  });
}

// ---- texts ----

// Fails as SQLite does when a text of `bytes` would be longer than the limit, before it is
// made.
void checkLength(size_t bytes) {
  if (bytes > lengthLimit) raise(errc::kEngine, "string or blob too big");
}

// The text of a value for joining with &: Null counts as empty text.
std::string joinText(const Variant& v) { return v.isNull() ? std::string() : CStr(v); }

// A count argument: a whole number, at least 0 (invalid procedure call otherwise).
size_t countArg(const Variant& v) {
  int32_t n = CLng(v);
  if (n < 0) raiseInvalidCall();
  return static_cast<size_t>(n);
}

// A start argument: a whole number, at least 1.
size_t startArg(const Variant& v) {
  int32_t n = CLng(v);
  if (n < 1) raiseInvalidCall();
  return static_cast<size_t>(n);
}

// Without regard to case unless `compare` is given as 0 (binary).
bool caseBlind(const JetArgs& args, size_t at, bool byDefault) {
  return args.size() > at ? CLng(args[at]) != 0 : byDefault;
}

// The 1-based character position of `what` in `in` from character `start`, 0 when not found.
int32_t findChars(std::string_view in, std::string_view what, size_t start, bool blind) {
  std::string hay = blind ? lowerText(in) : std::string(in);
  std::string needle = blind ? lowerText(what) : std::string(what);
  size_t length = charLength(hay);
  if (start > length + 1) return 0;
  std::string from = midChars(hay, start - 1);
  size_t at = from.find(needle);
  if (at == std::string::npos) return 0;
  return static_cast<int32_t>(start + charLength(std::string_view(from).substr(0, at)));
}

Variant concat(const JetArgs& a) {
  if (a[0].isNull() && a[1].isNull()) return Variant::null();
  return Variant(joinText(a[0]) + joinText(a[1]));
}

Variant nz(const JetArgs& a) {
  if (!a[0].isNull()) return a[0];
  return a.size() > 1 ? a[1] : Variant(std::string());
}

Variant isNull(const JetArgs& a) { return Variant(a[0].isNull() ? -1 : 0); }

Variant left(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  return Variant(leftChars(CStr(a[0]), countArg(a[1])));
}

Variant right(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  std::string s = CStr(a[0]);
  size_t n = countArg(a[1]);
  size_t length = charLength(s);
  return Variant(n >= length ? s : midChars(s, length - n));
}

Variant mid(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  size_t start = startArg(a[1]);
  size_t n = a.size() > 2 ? countArg(a[2]) : std::string::npos;
  return Variant(midChars(CStr(a[0]), start - 1, n));
}

Variant len(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  return wholeValue(static_cast<int64_t>(charLength(CStr(a[0]))));
}

// InStr([start,] text, what [, compare]): case-blind unless compare is 0.
Variant inStr(const JetArgs& a) {
  const bool withStart = a.size() >= 3;
  if (withStart && a[0].isNull()) raise(errc::kInvalidUseOfNull);
  const Variant& in = a[withStart ? 1 : 0];
  const Variant& what = a[withStart ? 2 : 1];
  if (in.isNull() || what.isNull()) return Variant::null();
  size_t start = withStart ? startArg(a[0]) : 1;
  return Variant(findChars(CStr(in), CStr(what), start, caseBlind(a, 3, true)));
}

std::string upperText(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < out.size()) {  // Latin-1 letters U+00E0..U+00FE
      auto next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return out;
}

Variant lCase(const JetArgs& a) {
  return a[0].isNull() ? Variant::null() : Variant(lowerText(CStr(a[0])));
}

Variant uCase(const JetArgs& a) {
  return a[0].isNull() ? Variant::null() : Variant(upperText(CStr(a[0])));
}

Variant trimmed(const Variant& v, bool front, bool back) {
  if (v.isNull()) return Variant::null();
  std::string s = CStr(v);
  size_t first = front ? s.find_first_not_of(' ') : 0;
  if (first == std::string::npos) return Variant(std::string());
  size_t last = back ? s.find_last_not_of(' ') : s.size() - 1;
  return Variant(s.substr(first, last - first + 1));
}

Variant lTrim(const JetArgs& a) { return trimmed(a[0], true, false); }
Variant rTrim(const JetArgs& a) { return trimmed(a[0], false, true); }
Variant trim(const JetArgs& a) { return trimmed(a[0], true, true); }

// Replace(text, find, with [, start [, count [, compare]]]): the text from `start` on, with
// at most `count` (all for -1) occurrences replaced; binary unless compare is 1.
Variant replace(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  std::string s = CStr(a[0]);
  std::string find = CStr(a[1]);
  std::string with = CStr(a[2]);
  size_t start = a.size() > 3 ? startArg(a[3]) : 1;
  int32_t count = a.size() > 4 ? CLng(a[4]) : -1;
  const bool blind = caseBlind(a, 5, false);
  s = midChars(s, start - 1);
  if (find.empty() || count == 0) return Variant(s);
  std::string hay = blind ? lowerText(s) : s;
  std::string needle = blind ? lowerText(find) : find;
  std::vector<size_t> found;
  for (size_t at = hay.find(needle);
       at != std::string::npos && (count < 0 || found.size() < static_cast<size_t>(count));
       at = hay.find(needle, at + needle.size())) {
    found.push_back(at);
  }
  checkLength(s.size() - found.size() * needle.size() + found.size() * with.size());
  std::string out;
  size_t from = 0;
  for (size_t at : found) {
    out.append(s, from, at - from).append(with);
    from = at + needle.size();
  }
  return Variant(out.append(s, from, std::string::npos));
}

Variant space(const JetArgs& a) {
  size_t n = countArg(a[0]);
  checkLength(n);
  return Variant(std::string(n, ' '));
}

// String(n, c): c is a text (its first character) or a character code.
Variant stringOf(const JetArgs& a) {
  if (a[1].isNull()) return Variant::null();
  size_t n = countArg(a[0]);
  std::string c = a[1].isString() ? leftChars(a[1].str(), 1)
                                  : utf8Char(static_cast<char32_t>(CLng(a[1]) & 0xFFFF));
  if (c.empty()) raiseInvalidCall();
  checkLength(n * c.size());
  std::string out;
  out.reserve(n * c.size());
  for (size_t i = 0; i < n; ++i) out += c;
  return Variant(out);
}

// StrComp(a, b [, compare]): -1, 0 or 1; case-blind unless compare is 0.
Variant strComp(const JetArgs& a) {
  if (a[0].isNull() || a[1].isNull()) return Variant::null();
  const bool blind = caseBlind(a, 2, true);
  std::string x = blind ? lowerText(CStr(a[0])) : CStr(a[0]);
  std::string y = blind ? lowerText(CStr(a[1])) : CStr(a[1]);
  int c = x.compare(y);
  return Variant(c < 0 ? -1 : c > 0 ? 1 : 0);
}

// ---- numbers ----

Variant cStr(const JetArgs& a) {
  if (a[0].isNull()) raise(errc::kInvalidUseOfNull);
  return Variant(CStr(a[0]));
}
Variant cLng(const JetArgs& a) { return Variant(CLng(a[0])); }
Variant cInt(const JetArgs& a) { return Variant(static_cast<int>(CInt(a[0]))); }
Variant cDbl(const JetArgs& a) { return Variant(CDbl(a[0])); }

Variant cSng(const JetArgs& a) {
  double x = CDbl(a[0]);
  if (std::fabs(x) > std::numeric_limits<float>::max()) raise(errc::kOverflow);
  return Variant(static_cast<double>(static_cast<float>(x)));
}

// Currency holds four decimals; the fifth rounds with halves to even.
Variant cCur(const JetArgs& a) { return Variant(roundHalfEven(CDbl(a[0]) * 10000) / 10000); }

// Val: the number at the start of the text, blanks anywhere skipped; 0 when there is none.
Variant val(const JetArgs& a) {
  if (a[0].isNull()) raise(errc::kInvalidUseOfNull);
  std::string digits;
  for (char c : CStr(a[0])) {
    if (c == ' ' || c == '\t') continue;
    digits += c;
  }
  for (size_t n = digits.size(); n > 0; --n) {
    if (auto x = parseNumber(std::string_view(digits).substr(0, n))) return Variant(*x);
  }
  return Variant(0);
}

double number(const Variant& v) { return CDbl(v); }

Variant intOf(const JetArgs& a) {
  return a[0].isNull() ? Variant::null() : Variant(std::floor(number(a[0])));
}
Variant fix(const JetArgs& a) {
  return a[0].isNull() ? Variant::null() : Variant(std::trunc(number(a[0])));
}
Variant abs(const JetArgs& a) {
  return a[0].isNull() ? Variant::null() : Variant(std::fabs(number(a[0])));
}

Variant sgn(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  double x = number(a[0]);
  return Variant(x > 0 ? 1 : x < 0 ? -1 : 0);
}

Variant sqr(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  double x = number(a[0]);
  if (x < 0) raiseInvalidCall();
  return Variant(std::sqrt(x));
}

// Round(x [, places]): halves to even, a half being judged on the decimal value written
// (2.675 is a half at two places although its binary value lies just below).
Variant round(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  double x = number(a[0]);
  int32_t places = a.size() > 1 ? CLng(a[1]) : 0;
  if (places < 0) raiseInvalidCall();
  double scale = std::pow(10.0, places);
  double scaled = x * scale;
  double nearestHalf = std::floor(scaled) + 0.5;
  if (std::fabs(scaled - nearestHalf) < 1e-9 * std::max(1.0, std::fabs(scaled))) {
    scaled = nearestHalf;
  }
  return Variant(roundHalfEven(scaled) / scale);
}

// Whole-number operands of \ and Mod: rounded with halves to even, as Jet does.
int64_t wholeOperand(const Variant& v) {
  double x = roundHalfEven(number(v));
  if (std::fabs(x) >= 9.2e18) raise(errc::kOverflow);
  return static_cast<int64_t>(x);
}

Variant intDiv(const JetArgs& a) {
  if (anyNull(a)) return Variant::null();
  int64_t x = wholeOperand(a[0]);
  int64_t y = wholeOperand(a[1]);
  if (y == 0) raise(errc::kDivisionByZero);
  return wholeValue(x / y);
}

Variant mod(const JetArgs& a) {
  if (anyNull(a)) return Variant::null();
  int64_t x = wholeOperand(a[0]);
  int64_t y = wholeOperand(a[1]);
  if (y == 0) raise(errc::kDivisionByZero);
  return wholeValue(x % y);
}

// ---- Like ----

char32_t nextChar(std::string_view s, size_t& i) {
  size_t n = utf8SequenceLength(s, i);
  if (n == 0) return static_cast<unsigned char>(s[i++]);
  char32_t cp =
      n == 1 ? static_cast<unsigned char>(s[i]) : static_cast<unsigned char>(s[i]) & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

char32_t foldCase(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// Whether the class that starts after a "[" at pattern[p] holds `c`; leaves p after its
// "]". The pattern's classes are known to be closed (patternIsValid).
bool classMatches(const std::u32string& pattern, size_t& p, char32_t c) {
  bool negate = pattern[p] == '!';
  if (negate) ++p;
  bool hit = false;
  for (size_t start = p; pattern[p] != ']' || p == start; ++p) {
    char32_t low = foldCase(pattern[p]);
    char32_t high = low;
    if (pattern[p + 1] == '-' && pattern[p + 2] != ']') {
      high = foldCase(pattern[p + 2]);
      p += 2;
    }
    hit = hit || (c >= low && c <= high);
  }
  ++p;
  return hit != negate;
}

// Every "[" has its "]" (a "]" right after "[" or "[!" is a member, not the end).
bool patternIsValid(const std::u32string& pattern) {
  for (size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] != '[') continue;
    size_t start = p + 1 < pattern.size() && pattern[p + 1] == '!' ? p + 2 : p + 1;
    if (start >= pattern.size()) return false;
    size_t close = pattern.find(']', start + 1);
    if (close == std::u32string::npos) return false;
    p = close;
  }
  return true;
}

// Whether the one pattern element at `p` (not "*") matches `c`; leaves p after it.
bool elementMatches(const std::u32string& pattern, size_t& p, char32_t c) {
  const char32_t pc = pattern[p];
  if (pc == '[') return classMatches(pattern, ++p, c);
  ++p;
  if (pc == '?') return true;
  if (pc == '#') return c >= '0' && c <= '9';
  return foldCase(pc) == c;
}

// Matches with one way back: to the last "*", which then takes one character more. That
// finds a match whenever there is one, in time of text length times pattern length.
bool likeMatch(const std::u32string& pattern, const std::u32string& text) {
  size_t p = 0, t = 0;
  size_t starP = std::u32string::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starT = t;
      continue;
    }
    size_t next = p;
    if (p < pattern.size() && elementMatches(pattern, next, foldCase(text[t]))) {
      p = next;
      ++t;
      continue;
    }
    if (starP == std::u32string::npos) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::u32string codePoints(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out.push_back(nextChar(s, i));
  return out;
}

// like(pattern, text), as SQLite calls it for `text Like pattern`: -1 or 0.
Variant like(const JetArgs& a) {
  if (anyNull(a)) return Variant::null();
  const std::u32string pattern = codePoints(CStr(a[0]));
  if (!patternIsValid(pattern)) raise(errc::kEngine, "Invalid pattern string.");
  return Variant(likeMatch(pattern, codePoints(CStr(a[1]))) ? -1 : 0);
}

constexpr JetFunction kTextAndNumberFunctions[] = {
    {"jet_concat", 2, 2, concat},
    {"jet_intdiv", 2, 2, intDiv},
    {"jet_mod", 2, 2, mod},
    {"like", 2, 2, like},
    {"nz", 1, 2, nz},
    {"jet_isnull", 1, 1, isNull},
    {"jet_left", 2, 2, left},
    {"jet_right", 2, 2, right},
    {"mid", 2, 3, mid},
    {"len", 1, 1, len},
    {"instr", 2, 4, inStr},
    {"lcase", 1, 1, lCase},
    {"ucase", 1, 1, uCase},
    {"ltrim", 1, 1, lTrim},
    {"rtrim", 1, 1, rTrim},
    {"trim", 1, 1, trim},
    {"replace", 3, 6, replace},
    {"space", 1, 1, space},
    {"string", 2, 2, stringOf},
    {"strcomp", 2, 3, strComp},
    {"cstr", 1, 1, cStr},
    {"clng", 1, 1, cLng},
    {"cint", 1, 1, cInt},
    {"cdbl", 1, 1, cDbl},
    {"csng", 1, 1, cSng},
    {"ccur", 1, 1, cCur},
    {"val", 1, 1, val},
    {"int", 1, 1, intOf},
    {"fix", 1, 1, fix},
    {"abs", 1, 1, abs},
    {"sgn", 1, 1, sgn},
    {"sqr", 1, 1, sqr},
    {"round", 1, 2, round},
};

// ---- aggregates ----

// First and Last: the first and the last value of the group in the order the rows come.
struct Ends {
  sqlite3_value* value = nullptr;  // the first one for First, the latest for Last
  bool seen = false;
};

template <bool kLast>
void endsStep(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  auto* ends = static_cast<Ends*>(sqlite3_aggregate_context(context, sizeof(Ends)));
  if (ends == nullptr) return sqlite3_result_error_nomem(context);
  if (ends->seen && !kLast) return;
  sqlite3_value* copy = sqlite3_value_dup(argv[0]);
  if (copy == nullptr) return sqlite3_result_error_nomem(context);
  sqlite3_value_free(ends->value);
  ends->value = copy;
  ends->seen = true;
}

void endsFinal(sqlite3_context* context) {
  auto* ends = static_cast<Ends*>(sqlite3_aggregate_context(context, 0));
  if (ends == nullptr || !ends->seen) return sqlite3_result_null(context);
  sqlite3_result_value(context, ends->value);
  sqlite3_value_free(ends->value);
}

// StDev and Var: of a sample (n - 1), Null for fewer than two values; Nulls are skipped.
struct Spread {
  int64_t count = 0;
  double mean = 0, squares = 0;  // Welford's running mean and sum of squared deviations
};

void spreadStep(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(context, sizeof(Spread)));
  if (s == nullptr) return sqlite3_result_error_nomem(context);
  guarded(context, [&] {
    double x = CDbl(fromSqlite(argv[0]));
    ++s->count;
    double delta = x - s->mean;
    s->mean += delta / static_cast<double>(s->count);
    s->squares += delta * (x - s->mean);
  });
}

template <bool kRoot>
void spreadFinal(sqlite3_context* context) {
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(context, 0));
  if (s == nullptr || s->count < 2) return sqlite3_result_null(context);
  double variance = s->squares / static_cast<double>(s->count - 1);
  sqlite3_result_double(context, kRoot ? std::sqrt(variance) : variance);
}

bool registerScalar(sqlite3* db, const JetFunction& f) {
  int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
  return sqlite3_create_function_v2(db, f.name, -1, flags, const_cast<JetFunction*>(&f), callScalar,
                                    nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool registerAggregate(sqlite3* db, const char* name,
                       void (*step)(sqlite3_context*, int, sqlite3_value**),
                       void (*final)(sqlite3_context*)) {
  return sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8, nullptr, nullptr, step, final,
                                    nullptr) == SQLITE_OK;
}

}  // namespace

bool anyNull(const JetArgs& args) {
  for (const Variant& v : args) {
    if (v.isNull()) return true;
  }
  return false;
}

bool registerJetFunctions(sqlite3* db) {
  for (const JetFunction& f : kTextAndNumberFunctions) {
    if (!registerScalar(db, f)) return false;
  }
  for (auto list : {jetDateFunctions(), jetArithmeticFunctions()}) {
    for (const JetFunction& f : list) {
      if (!registerScalar(db, f)) return false;
    }
  }
  return registerAggregate(db, "first", endsStep<false>, endsFinal) &&
         registerAggregate(db, "last", endsStep<true>, endsFinal) &&
         registerAggregate(db, "stdev", spreadStep, spreadFinal<true>) &&
         registerAggregate(db, "var", spreadStep, spreadFinal<false>);
}

}  // namespace orvo
