// The Jet date functions and Format. Dates are day counts inside (platform/date.h) and the
// date text form outside; a date's calendar parts are read back from that text form, so that
// the calendar lives in one place.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/convert.h"
#include "platform/date.h"
#include "platform/sqlite/jet_function_list.h"
#include "platform/text.h"

namespace orvo {

// Turns an argument into a day count. Null raises, so functions that answer Null with Null must
// test for it before they call this.
double jetDays(const Variant& v) {
  if (v.isNull()) raise(errc::kInvalidUseOfNull);
  if (v.isString()) {
    std::string_view text = trimSpacesAndTabs(v.str());
    // A text with a colon but no date separator is a bare time. With day 0 put in front, "06:00"
    // comes out as 0.25 and carries no calendar day of its own. If that parse fails, CDate decides
    // below.
    if (text.find('-') == std::string_view::npos && text.find('/') == std::string_view::npos &&
        text.find(':') != std::string_view::npos) {
      if (auto days = parseDate("1899-12-30 " + std::string(text))) return *days;
    }
  }
  return CDate(v).dateDays();
}

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// One moment in two forms that must agree: the calendar fields and the pair dayNumber and
// secondOfDay. The defaults are day 0 at midnight, so a field that the date text leaves out keeps
// a sensible value.
struct DateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  int64_t dayNumber = 0;  // whole days since 1899-12-30
  int64_t secondOfDay = 0;
};

// Goes through the text form, so the smallest unit is a whole second and both number fields come
// from the same calendar reading. A count with no text form raises overflow.
DateParts partsOf(double days) {
  DateParts p;
  std::string text = dateText(days);
  if (text.empty()) raise(errc::kOverflow);
  // %d reads decimal even with a leading zero, so "08" is 8. Fields the text does not reach keep
  // their defaults.
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &p.year, &p.month, &p.day, &p.hour, &p.minute,
              &p.second);
  p.secondOfDay = p.hour * 3600 + p.minute * 60 + p.second;
  // Built from midnight of the calendar day, so the time of day cannot tip the rounding into the
  // next day.
  p.dayNumber = static_cast<int64_t>(std::llround(makeDate(p.year, p.month, p.day)));
  return p;
}

// A straight count of seconds from 1899-12-30 00:00:00, negative before it. Adding an interval is
// then plain addition, and fromSeconds turns the sum back into a date.
int64_t totalSeconds(const DateParts& p) { return p.dayNumber * kSecondsPerDay + p.secondOfDay; }

Variant dateResult(double days) {
  std::string text = dateText(days);
  if (text.empty()) raise(errc::kOverflow);
  return Variant(text);
}

// The inverse of totalSeconds. The day is rounded down, not toward zero, so that the second of the
// day stays in 0..86399: a total of -1 gives day -1 and second 86399, which is 1899-12-29
// 23:59:59. makeDate carries the day number past the end of December.
Variant fromSeconds(int64_t total) {
  int64_t day =
      total >= 0 ? total / kSecondsPerDay : -((-total + kSecondsPerDay - 1) / kSecondsPerDay);
  int64_t second = total - day * kSecondsPerDay;
  return dateResult(makeDate(1899, 12, 30 + static_cast<int>(day), static_cast<int>(second / 3600),
                             static_cast<int>(second / 60 % 60), static_cast<int>(second % 60)));
}

// The weekday, 1 for `firstDay` (1 Sunday .. 7 Saturday).
int weekday(const DateParts& p, int firstDay) {
  // The second % 7 is for days before 1899-12-30, where the first remainder can be negative: day
  // -7 gives -1, then 6, so 7, again a Saturday.
  int sundayBased = static_cast<int>(((p.dayNumber + 6) % 7 + 7) % 7) + 1;  // 1899-12-30: Sat
  // Counts on from firstDay: with Monday (2) first, a Saturday (7) is 12 % 7 + 1 = 6.
  return (sundayBased - firstDay + 7) % 7 + 1;
}

int firstDayArg(const JetArgs& a, size_t at) {
  int first = a.size() > at ? CLng(a[at]) : 1;
  if (first == 0) first = 1;  // the system's setting: Sunday
  if (first < 1 || first > 7) raiseInvalidCall();
  return first;
}

int dayOfYear(const DateParts& p) {
  return static_cast<int>(p.dayNumber - std::llround(makeDate(p.year, 1, 1))) + 1;
}

// Lower case here lets datePart, dateAdd and dateDiff compare interval names exactly.
std::string intervalArg(const Variant& v) { return lowerText(CStr(v)); }

// A part of a date by Jet's interval name.
int64_t datePart(const std::string& interval, const DateParts& p, int firstDay) {
  if (interval == "yyyy") return p.year;
  if (interval == "q") return (p.month - 1) / 3 + 1;
  if (interval == "m") return p.month;
  if (interval == "y") return dayOfYear(p);
  if (interval == "d") return p.day;
  if (interval == "w") return weekday(p, firstDay);
  if (interval == "ww") {
    // Week 1 is the one that holds January 1, however short, and a new week starts on each
    // firstDay. In 2025 January 1 is a Wednesday (4 from Sunday), so January 4 gives (3 + 3) / 7 +
    // 1 = 1 and January 5 gives (4 + 3) / 7 + 1 = 2.
    DateParts jan1 = partsOf(makeDate(p.year, 1, 1));
    return (dayOfYear(p) - 1 + weekday(jan1, firstDay) - 1) / 7 + 1;
  }
  if (interval == "h") return p.hour;
  if (interval == "n") return p.minute;
  if (interval == "s") return p.second;
  raiseInvalidCall();
}

// Shared by the one-argument functions below. Null is answered here because jetDays would raise on
// it. The first day of 1 has no effect on the intervals they ask for.
Variant partOf(const JetArgs& a, const char* interval) {
  if (a[0].isNull()) return Variant::null();
  return Variant(static_cast<int>(datePart(interval, partsOf(jetDays(a[0])), 1)));
}

Variant year(const JetArgs& a) { return partOf(a, "yyyy"); }
Variant month(const JetArgs& a) { return partOf(a, "m"); }
Variant day(const JetArgs& a) { return partOf(a, "d"); }
Variant hour(const JetArgs& a) { return partOf(a, "h"); }
Variant minute(const JetArgs& a) { return partOf(a, "n"); }
Variant second(const JetArgs& a) { return partOf(a, "s"); }

Variant weekdayOf(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  return Variant(weekday(partsOf(jetDays(a[0])), firstDayArg(a, 1)));
}

Variant datePartOf(const JetArgs& a) {
  if (a[1].isNull()) return Variant::null();
  return Variant(
      static_cast<int>(datePart(intervalArg(a[0]), partsOf(jetDays(a[1])), firstDayArg(a, 2))));
}

// For December this asks for month 13, which makeDate must carry into January of the next year.
int lastDay(int year, int month) {
  return static_cast<int>(std::llround(makeDate(year, month + 1, 1) - makeDate(year, month, 1)));
}

Variant addMonths(const DateParts& p, int64_t months) {
  // Months are counted from year 0, so the year carries by itself: January 2026 is 24312, and one
  // month less is 24311, which splits into year 2025 and month 12.
  int64_t index = p.year * 12LL + (p.month - 1) + months;
  int year = static_cast<int>(index / 12);
  int month = static_cast<int>(index % 12) + 1;
  int day = std::min(p.day, lastDay(year, month));  // Jan 31 plus a month is Feb 28 or 29
  return dateResult(makeDate(year, month, day, p.hour, p.minute, p.second));
}

// Years, quarters and months vary in length and go through addMonths, which keeps the time of day
// and limits the day to the month's end. The other intervals have a fixed length and are added as
// seconds.
Variant dateAdd(const JetArgs& a) {
  if (a[1].isNull() || a[2].isNull()) return Variant::null();
  const std::string interval = intervalArg(a[0]);
  // A fraction of an interval is dropped toward zero: 1.9 adds 1 and -1.9 adds -1.
  const auto n = static_cast<int64_t>(std::trunc(CDbl(a[1])));
  const DateParts p = partsOf(jetDays(a[2]));
  if (interval == "yyyy") return addMonths(p, 12 * n);
  if (interval == "q") return addMonths(p, 3 * n);
  if (interval == "m") return addMonths(p, n);
  int64_t seconds = 0;
  if (interval == "y" || interval == "d" || interval == "w")
    seconds = n * kSecondsPerDay;
  else if (interval == "ww")
    seconds = 7 * n * kSecondsPerDay;
  else if (interval == "h")
    seconds = n * 3600;
  else if (interval == "n")
    seconds = n * 60;
  else if (interval == "s")
    seconds = n;
  else
    raiseInvalidCall();
  return fromSeconds(totalSeconds(p) + seconds);
}

// DateDiff counts the boundaries of the interval passed from the first date to the second.
Variant dateDiff(const JetArgs& a) {
  if (a[1].isNull() || a[2].isNull()) return Variant::null();
  const std::string interval = intervalArg(a[0]);
  const DateParts x = partsOf(jetDays(a[1]));
  const DateParts y = partsOf(jetDays(a[2]));
  // Rounds down on both sides of 1899-12-30. Plain division would put the seconds -1 and 1 in the
  // same hour 0 and miss the boundary between them.
  auto floorDiv = [](int64_t v, int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); };
  int64_t diff = 0;
  if (interval == "yyyy")
    diff = y.year - x.year;
  else if (interval == "q")
    diff = (y.year * 4 + (y.month - 1) / 3) - (x.year * 4 + (x.month - 1) / 3);
  else if (interval == "m")
    diff = (y.year * 12 + y.month) - (x.year * 12 + x.month);
  else if (interval == "y" || interval == "d")
    diff = y.dayNumber - x.dayNumber;
  else if (interval == "w")
    diff = (y.dayNumber - x.dayNumber) / 7;
  else if (interval == "ww") {
    const int first = firstDayArg(a, 3);
    // Each date is first moved back to the start of its week, so the difference is a multiple of
    // 7. From Saturday 2026-01-03 to Sunday 2026-01-04, with Sunday first, the starts are 7 days
    // apart and the result is 1, where "w" gives 0.
    diff = ((y.dayNumber - (weekday(y, first) - 1)) - (x.dayNumber - (weekday(x, first) - 1))) / 7;
  } else if (interval == "h")
    diff = floorDiv(totalSeconds(y), 3600) - floorDiv(totalSeconds(x), 3600);
  else if (interval == "n")
    diff = floorDiv(totalSeconds(y), 60) - floorDiv(totalSeconds(x), 60);
  else if (interval == "s")
    diff = totalSeconds(y) - totalSeconds(x);
  else
    raiseInvalidCall();
  // A count that does not fit 32 bits is returned as a double, which "s" reaches after about 68
  // years.
  return Variant(static_cast<double>(diff) == static_cast<int32_t>(diff)
                     ? Variant(static_cast<int>(diff))
                     : Variant(static_cast<double>(diff)));
}

// DateSerial(y, m, d): months and days outside their range carry; a year 0..29 is 20xx and
// 30..99 is 19xx.
Variant dateSerial(const JetArgs& a) {
  if (anyNull(a)) return Variant::null();
  int year = CInt(a[0]);
  if (year >= 0 && year < 30)
    year += 2000;
  else if (year >= 30 && year < 100)
    year += 1900;
  // The day is added to the first of the month as a plain count, so day 0 of March 2026 is
  // February 28.
  return dateResult(makeDate(year, CInt(a[1]), 1) + CInt(a[2]) - 1);
}

Variant dateValue(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  return dateResult(std::trunc(jetDays(a[0])));
}

// Has no Null test of its own, so Null raises in jetDays instead of coming back as Null.
Variant cDate(const JetArgs& a) { return dateResult(jetDays(a[0])); }
Variant now(const JetArgs&) { return dateResult(nowDate()); }

Variant dateOfToday(const JetArgs&) { return dateResult(std::trunc(nowDate())); }

Variant timeOfDay(const JetArgs&) {
  // The clock is read once, so that the whole part and the fraction belong to the same moment.
  double now = nowDate();
  return dateResult(now - std::trunc(now));
}

// ---- Format ----

constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
// Sunday comes first because the index is weekday(p, 1) - 1.
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

void appendTwo(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

// The length of the run of `c` (without regard to case) at pattern[i].
size_t runOf(std::string_view pattern, size_t i, char c) {
  size_t n = 0;
  while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c) ++n;
  return n;
}

// A number in one digit or more, or in two when `two`.
void appendPart(std::string& out, int v, bool two) {
  if (two) return appendTwo(out, v);
  out += std::to_string(v);
}

// Writes the date part a run of `n` pattern letters `c` stands for; returns how many of
// them it took (0: the letter is no date part and is written as it is).
size_t appendDatePart(std::string& out, const DateParts& p, char c, size_t n, bool afterHour) {
  const std::string monthName = kMonthNames[p.month - 1];
  const std::string dayName = kDayNames[weekday(p, 1) - 1];
  switch (c) {
    case 'y':
      if (n >= 4) return out += std::to_string(p.year), 4;
      if (n >= 2) return appendTwo(out, p.year % 100), 2;
      return out += std::to_string(dayOfYear(p)), 1;
    case 'q':
      return out += std::to_string((p.month - 1) / 3 + 1), 1;
    case 'm':
      // Only m and mm can be minutes. Longer runs are month names even after an hour.
      if (afterHour && n <= 2) return appendPart(out, p.minute, n == 2), n;
      if (n >= 4) return out += monthName, 4;
      if (n == 3) return out += monthName.substr(0, 3), 3;
      return appendPart(out, p.month, n == 2), n;
    case 'd':
      if (n >= 4) return out += dayName, 4;
      if (n == 3) return out += dayName.substr(0, 3), 3;
      return appendPart(out, p.day, n == 2), n;
    case 'w':
      if (n >= 2) return out += std::to_string(datePart("ww", p, 1)), 2;
      return out += std::to_string(weekday(p, 1)), 1;
    case 'h':
      return appendPart(out, p.hour, n >= 2), std::min<size_t>(n, 2);
    case 'n':
      return appendPart(out, p.minute, n >= 2), std::min<size_t>(n, 2);
    case 's':
      return appendPart(out, p.second, n >= 2), std::min<size_t>(n, 2);
    default:
      return 0;
  }
}

std::string formatDate(const DateParts& p, std::string_view pattern) {
  std::string out;
  // Characters that are no date part leave the flag alone, so it survives the colon in "hh:mm".
  // The next date part clears it unless that is an hour again.
  bool afterHour = false;  // an m or mm right after an hour is the minute
  for (size_t i = 0; i < pattern.size();) {
    const char c = static_cast<char>(pattern[i] | 0x20);
    if (size_t n = appendDatePart(out, p, c, runOf(pattern, i, c), afterHour)) {
      afterHour = c == 'h';
      i += n;
      continue;
    }
    // Keeps a letter out of the date parts: \d writes d. A backslash at the very end is written
    // itself.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;  // the next character as it is
    out += pattern[i++];
  }
  return out;
}

// A pattern with date letters and without the digit places 0 and # (so "0 items" is a number
// pattern with a suffix).
bool isDatePattern(std::string_view pattern) {
  return pattern.find_first_of("yYmMdDhHnNsSqQwW") != std::string_view::npos &&
         pattern.find_first_of("0#") == std::string_view::npos;
}

// A number pattern: [prefix] digits part ("0", "#", "," before the point, "0"/"#" after)
// [suffix]; "%" in the suffix shows a hundredfold value.
std::string formatNumber(double x, std::string_view pattern) {
  size_t start = pattern.find_first_of("0#.,");
  if (start == std::string_view::npos) start = pattern.size();
  size_t end = pattern.find_first_not_of("0#.,", start);
  if (end == std::string_view::npos) end = pattern.size();
  std::string_view digits = pattern.substr(start, end - start);
  std::string_view suffix = pattern.substr(end);
  if (suffix.find('%') != std::string_view::npos) x *= 100;
  size_t point = digits.find('.');
  std::string_view whole = digits.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : digits.substr(point + 1);
  const bool grouped = whole.find(',') != std::string_view::npos;
  const size_t minWhole = static_cast<size_t>(std::count(whole.begin(), whole.end(), '0'));
  const size_t places = fraction.size();
  // Decimals up to the last "0" are always shown, later ones only when they are not trailing
  // zeros: "0#" gives 1, "#0" gives 2.
  const size_t minPlaces =
      fraction.find_last_of('0') == std::string_view::npos ? 0 : fraction.find_last_of('0') + 1;
  // Rounds half away from zero on the decimal value written.
  double scaled = std::fabs(x) * std::pow(10.0, static_cast<double>(places));
  // The small extra makes up for binary error: 1.005 * 100 comes out just under 100.5 and would
  // otherwise round down to 100.
  double rounded = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
  std::string all(buffer);
  // Leaves at least one digit in front of the decimals, so the cuts below stay in range: 0.05 with
  // two places is "5" and becomes "005".
  if (all.size() <= places) all.insert(0, places + 1 - all.size(), '0');
  std::string integer = all.substr(0, all.size() - places);
  std::string decimals = all.substr(all.size() - places);
  while (decimals.size() > minPlaces && decimals.back() == '0') decimals.pop_back();
  // A zero whole part vanishes here and comes back only through "0" places: 0.5 is .5 with "#.##"
  // and 0.50 with "0.00".
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (integer.size() < minWhole) integer.insert(0, minWhole - integer.size(), '0');
  if (grouped) {
    // Goes from right to left, so the digits still to be grouped keep their positions.
    for (size_t k = integer.size(); k > 3; k -= 3) integer.insert(k - 3, ",");
  }
  // The sign follows the rounded value, so -0.001 with "0.00" is 0.00 without a minus.
  std::string out = rounded != 0 && x < 0 ? "-" : "";
  out += std::string(pattern.substr(0, start)) + integer;
  if (!decimals.empty() || (point != std::string_view::npos && minPlaces > 0))
    out += "." + decimals;
  return out + std::string(suffix);
}

Variant format(const JetArgs& a) {
  if (a[0].isNull()) return Variant::null();
  if (a.size() < 2 || a[1].isNull()) return Variant(CStr(a[0]));
  const std::string pattern = CStr(a[1]);
  // Names are tested before patterns, because "fixed" or "standard" contain date letters and would
  // pass isDatePattern.
  const std::string named = lowerText(pattern);
  if (named == "percent") return Variant(formatNumber(CDbl(a[0]), "0.00%"));
  if (named == "fixed") return Variant(formatNumber(CDbl(a[0]), "0.00"));
  if (named == "standard") return Variant(formatNumber(CDbl(a[0]), "#,##0.00"));
  if (named == "general date") return dateResult(jetDays(a[0]));
  if (named == "short date") return dateResult(std::trunc(jetDays(a[0])));
  if (named == "long time") return Variant(formatDate(partsOf(jetDays(a[0])), "hh:nn:ss"));
  if (named == "short time") return Variant(formatDate(partsOf(jetDays(a[0])), "hh:nn"));
  // The other named formats hang on the locale of the machine the old engine ran on.
  for (const char* other : {"general number", "currency", "scientific", "yes/no", "true/false",
                            "on/off", "long date", "medium date", "medium time"}) {
    if (named == other) raiseInvalidCall();
  }
  if (isDatePattern(pattern)) return Variant(formatDate(partsOf(jetDays(a[0])), pattern));
  return Variant(formatNumber(CDbl(a[0]), pattern));
}

// The functions read their required arguments without checking the count, so the first number must
// cover them. Optional ones are tested through a.size(). The entries ending in false are those
// that read the clock.
constexpr JetFunction kDateFunctions[] = {
    {"year", 1, 1, year},
    {"month", 1, 1, month},
    {"day", 1, 1, day},
    {"hour", 1, 1, hour},
    {"minute", 1, 1, minute},
    {"second", 1, 1, second},
    {"weekday", 1, 2, weekdayOf},
    {"datepart", 2, 3, datePartOf},
    {"dateadd", 3, 3, dateAdd},
    {"datediff", 3, 4, dateDiff},
    {"dateserial", 3, 3, dateSerial},
    {"datevalue", 1, 1, dateValue},
    {"cdate", 1, 1, cDate},
    {"format", 1, 2, format},
    {"now", 0, 0, now, false},
    {"date", 0, 0, dateOfToday, false},
    {"time", 0, 0, timeOfDay, false},
};

}  // namespace

std::span<const JetFunction> jetDateFunctions() { return kDateFunctions; }

}  // namespace orvo
