// What the files of the Jet functions share: a function as a table entry over Variant
// arguments, and the reading of Jet dates. Inside platform/sqlite only.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/variant.h"

namespace orvo {

using JetArgs = std::vector<Variant>;
using JetFn = Variant (*)(const JetArgs&);

// A scalar function: its name, the counts of arguments it takes, and whether its result
// depends on its arguments alone (Now, Date and Time do not).
struct JetFunction {
  const char* name;
  int minArgs;
  int maxArgs;
  JetFn fn;
  bool deterministic = true;
};

// The date functions and Format (jet_date_functions.cc).
std::span<const JetFunction> jetDateFunctions();
// + and - (jet_arithmetic.cc).
std::span<const JetFunction> jetArithmeticFunctions();

// A date argument as a day count: a number as it is, a text read as a date ("2026-01-31",
// "2026-01-31 13:05:00", "13:05:00" for a time of day). Fails with type mismatch otherwise
// and with invalid use of Null for Null.
double jetDays(const Variant& v);

// The platform's error 5, for an argument out of a function's range.
[[noreturn]] inline void raiseInvalidCall() { raise(5, "Invalid procedure call or argument"); }

// True when one of the arguments is Null.
bool anyNull(const JetArgs& args);

}  // namespace orvo
