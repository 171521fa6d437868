// The Jet dialect's statements read as SQLite statements: a lexical rewrite outside string
// literals, quoted names and comments, done once per statement text before it is prepared on a
// connection to a file converted from Jet (the functions it calls: jet_functions.h).
//
// - `#...#` date literals (ISO y-m-d or US m/d/yyyy or m/d/yy, each with an optional time)
//   become the date text form the converted files hold ('2026-01-31', '2026-01-31 13:05:00');
//   one that reads as no date is left as it stands, and SQLite refuses the "#".
// - `"..."` is a text literal ('...'), `[...]` stays a quoted name.
// - `True` / `False` are -1 / 0; `Left(`, `Right(` and `IsNull(` call jet_left, jet_right
//   and jet_isnull (SQLite reads the three words as keywords only); `DISTINCTROW` after SELECT is
//   dropped.
// - `/` divides as numbers with a fraction (7 / 2 is 3.5, as in Jet); `a \ b` is
//   jet_intdiv(a, b), `a Mod b` jet_mod(a, b), `a + b` jet_add(a, b), `a - b` jet_sub(a, b)
//   (dates are texts in these files) and `a & b` jet_concat(a, b), each with Jet's operator
//   precedence (* / before \ before Mod before + - before &).
// - `SELECT [DISTINCT] TOP n [PERCENT] ...` becomes the statement with `LIMIT n` (or the
//   number of rows that n percent of the result makes, rounded up) at its end. A TOP
//   elsewhere (in a sub-select, beside a UNION or a LIMIT) is left as it stands, so that SQLite
//   refuses it.
// - Everything else (Like, Not, Is Null, the functions) reads as written.
//
// Thread safety: a pure function of its argument.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// The SQLite text of the Jet statement `jet`. Never fails: what it cannot read stays as
// written, so that SQLite gives its own error.
std::string jetToSqlite(std::string_view jet);

// The date text a Jet date literal's content (between the two "#") stands for, or the empty
// text when it reads as no date.
std::string jetDateLiteralText(std::string_view content);

}  // namespace orvo
