// The number text form in which numbers are written into markup and converted to text:
// whole values below 1e15 as plain digits with a leading "-"; any other value with up to 15
// significant digits (rounded to nearest, exact halves to even), "." as point, never an
// exponent, no grouping, no trailing zeros (296.666666666667, 0.0000001,
// 1234567890123460000). Zero, negative zero included, is "0"; non-finite values are "NaN",
// "Infinity" and "-Infinity".
//
// Pure functions: they may be called from several worker threads at once.
#pragma once

#include <cstddef>
#include <string>

namespace orvo {

// The most characters a number text can take (a subnormal value's "0." and 323 zeros).
constexpr size_t kNumberTextCapacity = 352;

std::string numberText(double x);
// Appends the number text form to out (no temporary string).
void appendNumberText(std::string& out, double x);
// Writes the number text form at out, which must have room for kNumberTextCapacity
// characters, and gives the end of what it wrote (no terminating zero).
char* writeNumberText(char* out, double x);

}  // namespace orvo
