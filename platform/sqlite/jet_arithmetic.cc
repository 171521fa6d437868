// Jet's + and - (the rewrite folds them into jet_add and jet_sub): the converted files hold
// dates as text, and SQLite would read '2026-01-31' + 1 as the number 2027, so a text that
// reads as a date counts as that date here.
// - Null on either side gives Null.
// - a date + a number, a date - a number: the date so many days (and fractions) on, as text;
//   a date - a date: the days between them, as a number.
// - two texts that are not both dates: + joins them, as Jet's + of two texts does.
// - otherwise the numbers (a text must read as one: type mismatch otherwise); whole numbers
//   stay whole while they fit.
#include <cstdint>
#include <optional>

#include "platform/column_values.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/sqlite/jet_function_list.h"

namespace orvo {
namespace {

// The day count of a text that reads as a date.
std::optional<double> dateOf(const Variant& v) {
  if (!v.isString()) return std::nullopt;
  return parseDate(v.str());
}

bool isWhole(const Variant& v) { return v.type() == VarType::Long || v.type() == VarType::Integer; }

int64_t whole(const Variant& v) { return v.type() == VarType::Long ? v.lng() : v.integer(); }

Variant dateText(double days) {
  std::string text = orvo::dateText(days);
  if (text.empty()) raise(errc::kOverflow);
  return Variant(text);
}

Variant add(const JetArgs& a) {
  if (anyNull(a)) return Variant::null();
  std::optional<double> left = dateOf(a[0]);
  std::optional<double> right = dateOf(a[1]);
  if (left && !right) return dateText(*left + CDbl(a[1]));
  if (right && !left) return dateText(CDbl(a[0]) + *right);
  if (a[0].isString() && a[1].isString() && !(left && right))
    return Variant(a[0].str() + a[1].str());
  if (isWhole(a[0]) && isWhole(a[1])) return wholeValue(whole(a[0]) + whole(a[1]));
  return Variant(CDbl(a[0]) + CDbl(a[1]));
}

Variant subtract(const JetArgs& a) {
  if (anyNull(a)) return Variant::null();
  std::optional<double> left = dateOf(a[0]);
  std::optional<double> right = dateOf(a[1]);
  if (left && right) return Variant(*left - *right);
  if (left) return dateText(*left - CDbl(a[1]));
  if (isWhole(a[0]) && isWhole(a[1])) return wholeValue(whole(a[0]) - whole(a[1]));
  return Variant(CDbl(a[0]) - CDbl(a[1]));
}

constexpr JetFunction kArithmetic[] = {
    {"jet_add", 2, 2, add},
    {"jet_sub", 2, 2, subtract},
};

}  // namespace

std::span<const JetFunction> jetArithmeticFunctions() { return kArithmetic; }

}  // namespace orvo
