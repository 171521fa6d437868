// Dates as day counts (the automation date: days since 1899-12-30, fraction = time of day),
// the reading of date texts and the general date text form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvo {

// Reads y-m-d, y/m/d or y.m.d with an optional time h:m or h:m:s and optional AM/PM,
// surrounded by blanks. Anything else, the empty text included, gives nothing.
std::optional<double> parseDate(std::string_view text);

// The day count of a calendar date and time of day (no range check beyond the calendar's).
double makeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The general date text form: "2008-01-05" at midnight, "2008-01-05 13:05:00" otherwise.
std::string dateText(double days);

// The current local date and time.
double nowDate();

}  // namespace orvo
