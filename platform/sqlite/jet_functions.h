// The functions of the Jet dialect, registered as SQLite functions on a connection to a file
// converted from Jet (the statements' rewrite: jet_dialect.h).
//
// - Each takes any number of arguments and checks the count itself, so that a Jet function
//   whose name SQLite also knows (replace, round, abs, trim, date, time, like, instr, format)
//   is Jet's on these connections for every count; a wrong count fails with SQLite's own
//   "wrong number of arguments to function NAME()".
// - Values cross as the data layer reads them: whole numbers, reals, texts, Null; a date is
//   the date text form the converted files hold ("2026-01-31", "2026-01-31 13:05:00"), and a
//   Yes/No result is -1 or 0.
// - Null in a value argument gives Null, as in Jet, except where Jet says otherwise (Nz,
//   IsNull, the & of jet_concat, the aggregates skip it); a conversion (CLng, CStr, ...) of Null
//   fails with "Invalid use of Null", a text that reads as no number or date with "Type
//   mismatch", as the platform's conversions do.
// - Like (the `Like` operator) matches `*` (any run), `?` (one character), `#` (one digit),
//   `[a-z]`, `[!a]`, without regard to case (ASCII and Latin-1 letters).
// - IIf is SQLite's own iif, which is Jet's: only the branch taken is worked out.
//
// Thread safety: the functions keep no state of their own; a connection is used by one thread
// at a time.
#pragma once

#include <sqlite3.h>

namespace orvo {

// Registers the Jet functions and aggregates on `db`. False when SQLite refused one (its
// message is then the connection's).
bool registerJetFunctions(sqlite3* db);

}  // namespace orvo
