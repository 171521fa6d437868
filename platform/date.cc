// Dates as automation day counts: days since 1899-12-30, the fraction being the time of day.
// Before the base day the integer part is the (negative) day and the fraction still counts
// forward from that day's midnight, so -1.25 is 1899-12-29 06:00.
#include "platform/date.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace orvo {
namespace {

// Turns date text into a day count and a day count back into text. Parsing moves one Reader
// through the text, first for the calendar part and then for an optional time, collecting
// DateParts that makeDate converts. Both directions go through days since 1970-01-01, shifted by
// this constant, because the calendar arithmetic counts from there. Text that does not fit gives
// no value, and a day count out of range gives empty text.
constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a day count
constexpr int64_t kSecondsPerDay = 86400;
// Beyond this many days (some 27 million years) the calendar arithmetic is not attempted.
constexpr double kMaxDays = 1e10;

struct CivilDate {
  int64_t year;
  int month;
  int day;
};

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t daysFromCivil(int64_t y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at its very end.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: -1 gives
  // era -1 and year 399 of it.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yearOfEra = y - era * 400;
  // Days before the month in a year starting in March: 1 March gives 0, and 29 February gives 337
  // + 28 = 365.
  int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of daysFromCivil, with the same 400-year eras and March-based years.
CivilDate civilFromDays(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t dayOfEra = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last term keeps day 146096, the end of an
  // era, in year 399: 145999 / 365.
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t mp = (5 * dayOfYear + 2) / 153;
  int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1..12, since it indexes the table unchecked.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// A cursor over a date text.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  // The '\0' at the end matches no digit or blank, which is what stops the scanning loops.
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  // Skips blanks; tells whether there were any.
  bool skipBlanks() {
    size_t start = pos_;
    while (peek() == ' ' || peek() == '\t') ++pos_;
    return pos_ > start;
  }

  bool take(char c) {
    if (atEnd() || peek() != c) return false;
    ++pos_;
    return true;
  }

  // Reads between minDigits and maxDigits decimal digits.
  bool number(int minDigits, int maxDigits, int& value) {
    // Digits beyond maxDigits stay unread for the next step, and digits read stay consumed even on
    // failure.
    int count = 0;
    value = 0;
    while (count < maxDigits && peek() >= '0' && peek() <= '9') {
      value = value * 10 + (peek() - '0');
      ++pos_;
      ++count;
    }
    return count >= minDigits;
  }

  // Reads "AM" or "PM" without regard to case.
  bool meridiem(bool& pm) {
    if (text_.size() - pos_ < 2) return false;
    // Setting bit 0x20 lower-cases an ASCII letter; the position moves only when both letters
    // match.
    char first = static_cast<char>(text_[pos_] | 0x20);
    char second = static_cast<char>(text_[pos_ + 1] | 0x20);
    if ((first != 'a' && first != 'p') || second != 'm') return false;
    pm = first == 'p';
    pos_ += 2;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool readCalendarDate(Reader& in, DateParts& parts) {
  if (!in.number(4, 4, parts.year)) return false;
  // The first separator found must also be the second, so "2008-1/5" is refused.
  char separator = in.peek();
  if (separator != '-' && separator != '/' && separator != '.') return false;
  in.take(separator);
  if (!in.number(1, 2, parts.month) || !in.take(separator) || !in.number(1, 2, parts.day)) {
    return false;
  }
  // The month is checked before daysInMonth is called with it.
  return parts.year >= 100 && parts.month >= 1 && parts.month <= 12 && parts.day >= 1 &&
         parts.day <= daysInMonth(parts.year, parts.month);
}

// h:m or h:m:s, then an optional AM/PM with or without a blank before it.
bool readTimeOfDay(Reader& in, DateParts& parts) {
  if (!in.number(1, 2, parts.hour) || !in.take(':') || !in.number(1, 2, parts.minute)) {
    return false;
  }
  // Seconds may be missing, but a second colon demands them: "13:05:" is refused.
  if (in.take(':') && !in.number(1, 2, parts.second)) return false;
  if (parts.minute > 59 || parts.second > 59) return false;
  in.skipBlanks();
  bool pm = false;
  if (in.meridiem(pm)) {
    if (parts.hour < 1 || parts.hour > 12) return false;
    // 12 AM becomes hour 0 and 12 PM stays 12.
    parts.hour = parts.hour % 12 + (pm ? 12 : 0);
  }
  return parts.hour <= 23;
}

// The sign is not counted in the width: -5 at width 4 gives "-0005".
void appendPadded(std::string& out, int64_t value, int width) {
  if (value < 0) {
    out += '-';
    value = -value;
  }
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (auto length = end - digits; length < width; ++length) out += '0';
  out.append(digits, end);
}

}  // namespace

std::optional<double> parseDate(std::string_view text) {
  Reader in(text);
  DateParts parts;
  in.skipBlanks();
  if (!readCalendarDate(in, parts)) return std::nullopt;
  bool blank = in.skipBlanks();
  if (!in.atEnd()) {
    // A time needs a blank before it, while trailing blanks alone are accepted.
    if (!blank || !readTimeOfDay(in, parts)) return std::nullopt;
    in.skipBlanks();
    if (!in.atEnd()) return std::nullopt;
  }
  return makeDate(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
}

double makeDate(int year, int month, int day, int hour, int minute, int second) {
  // Months outside 1..12 carry into the year.
  int64_t monthIndex = static_cast<int64_t>(year) * 12 + (month - 1);
  // Rounds down for negative indexes too. Month 0 of 2008 has index 24095, giving year 2007, month
  // 12.
  int64_t y = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
  int m = static_cast<int>(monthIndex - y * 12) + 1;
  // The day is added to the first of the month, so day 32 of January is 1 February.
  auto days = static_cast<double>(daysFromCivil(y, m, 1) + (day - 1) + kUnixEpochDay);
  double time = (static_cast<double>(hour) * 3600 + minute * 60 + second) / kSecondsPerDay;
  // Before the base day the time is subtracted: day -1 at 06:00 is -1.25.
  return days < 0 ? days - time : days + time;
}

std::string dateText(double days) {
  // Must precede the casts below, as converting NaN or a huge double to an integer is undefined.
  if (!std::isfinite(days) || std::fabs(days) >= kMaxDays) return std::string();
  double wholeDays = std::trunc(days);
  auto day = static_cast<int64_t>(wholeDays);
  // Rounds to the nearest second, because most times have no exact binary fraction and truncation
  // could lose one.
  auto seconds = static_cast<int64_t>(std::llround(std::fabs(days - wholeDays) * kSecondsPerDay));
  if (seconds >= kSecondsPerDay) {  // rounded up to the next midnight
    ++day;
    seconds -= kSecondsPerDay;
  }
  CivilDate date = civilFromDays(day - kUnixEpochDay);
  std::string out;
  out.reserve(19);
  appendPadded(out, date.year, 4);
  out += '-';
  appendPadded(out, date.month, 2);
  out += '-';
  appendPadded(out, date.day, 2);
  if (seconds != 0) {
    out += ' ';
    appendPadded(out, seconds / 3600, 2);
    out += ':';
    appendPadded(out, seconds / 60 % 60, 2);
    out += ':';
    appendPadded(out, seconds % 60, 2);
  }
  return out;
}

double nowDate() {
  std::time_t now = std::time(nullptr);
  // localtime_r fills this local buffer instead of a shared static one.
  std::tm local{};
  localtime_r(&now, &local);
  return makeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
}

}  // namespace orvo
