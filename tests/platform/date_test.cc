// Day counts, the reading of date texts and the general date text form.
#include "platform/date.h"

#include <gtest/gtest.h>

#include <ctime>

namespace orvo {
namespace {

// The whole part of the result counts days and the fraction is the time of day, so noon on day
// 39452 gives 39452.5. Before the base day the time still adds to the magnitude: 1899-12-29 is day
// -1, and 06:00 makes it -1.25, not -0.75. Month 13 of 2007 becomes January 2008.
TEST(DateTest, MakeDateCountsDaysFromTheBaseDay) {
  const struct {
    int y, m, d, h, mi, s;
    double days;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0},        {1899, 12, 31, 0, 0, 0, 1},
      {1900, 1, 1, 0, 0, 0, 2},          {1900, 3, 1, 0, 0, 0, 61},  // 1900 is no leap year
      {2008, 1, 5, 0, 0, 0, 39452},      {2008, 1, 5, 12, 0, 0, 39452.5},
      {2000, 2, 29, 18, 0, 0, 36585.75}, {1899, 12, 29, 6, 0, 0, -1.25},
      {1899, 12, 30, 6, 0, 0, 0.25},     {9999, 12, 31, 0, 0, 0, 2958465},
      {100, 1, 1, 0, 0, 0, -657434},     {2007, 13, 5, 0, 0, 0, 39452},  // month carries
  };
  for (const auto& c : cases) {
    // Exact comparison works here because the times in the table are quarters and halves of a day,
    // which a double holds without rounding.
    EXPECT_EQ(c.days, makeDate(c.y, c.m, c.d, c.h, c.mi, c.s)) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(DateTest, ParseDateReadsIsoLikeDatesWithAnOptionalTime) {
  const struct {
    const char* text;
    double days;
  } reads[] = {
      {"2008-01-05", 39452},
      {"2008-1-5", 39452},
      {"2008/01/05", 39452},
      {" 2008.1.5 ", 39452},
      {"\t2008-01-05\t", 39452},
      {"2008-01-05 12:00", 39452.5},
      {"2008-01-05 6:00:00", 39452.25},
      {"2008/01/05 1:05 PM", makeDate(2008, 1, 5, 13, 5)},
      {"2008-01-05 1:05pm", makeDate(2008, 1, 5, 13, 5)},
      {"2008-01-05 12:30 am", makeDate(2008, 1, 5, 0, 30)},
      {"2008-01-05 12:30:15 PM", makeDate(2008, 1, 5, 12, 30, 15)},
      {"2008-01-05  23:59:59 ", makeDate(2008, 1, 5, 23, 59, 59)},
      {"2000-02-29", 36585},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.text);
    // An empty optional is how parseDate refuses a text, so the assertion has to stop the test
    // before the value is dereferenced.
    std::optional<double> got = parseDate(c.text);
    ASSERT_TRUE(got.has_value());
    EXPECT_DOUBLE_EQ(c.days, *got);
  }
  // Near misses of the accepted form, each of which must be refused as a whole and not read up to
  // the fault: mixed separators, an hour without minutes, hour 24, a time without a date. With AM
  // or PM the hour runs from 1 to 12, so both 13:00 PM and 0:30 AM fail. Year 0099 has four digits
  // but lies before year 100, the earliest in these tables.
  for (const char* text : {"",
                           "   ",
                           "2008-13-01",
                           "2008-00-10",
                           "2008-02-30",
                           "1900-02-29",
                           "2008-01-32",
                           "2008-01-05 25:00",
                           "2008-01-05 24:00",
                           "2008-01-05 10:60",
                           "2008-01-05 10:00:60",
                           "2008-01-05 13:00 PM",
                           "2008-01-05 0:30 AM",
                           "2008-01-05 10",
                           "2008-01-05 10:",
                           "2008-01-0510:00",
                           "2008-01/05",
                           "12/31/2008",
                           "08-01-05",
                           "2008-001-05",
                           "2008-01-05 AM",
                           "2008-01-05 10:00 XM",
                           "2008-01-05x",
                           "12:00",
                           "0099-01-01"}) {
    EXPECT_FALSE(parseDate(text).has_value()) << '"' << text << '"';
  }
}

TEST(DateTest, DateTextIsIsoWithTheTimeUnlessMidnight) {
  const struct {
    double days;
    const char* text;
  } cases[] = {
      {39452, "2008-01-05"},
      {makeDate(2008, 1, 5, 13, 5), "2008-01-05 13:05:00"},
      {makeDate(2008, 1, 5, 0, 0, 1), "2008-01-05 00:00:01"},
      {39452.99999999, "2008-01-06"},  // rounds to the next midnight
      {0.99999999, "1899-12-31"},
      {0, "1899-12-30"},
      {-1.25, "1899-12-29 06:00:00"},
      {-0.5, "1899-12-30 12:00:00"},
      {-657434, "0100-01-01"},
      {2958465.5, "9999-12-31 12:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, dateText(c.days)) << c.days;
}

TEST(DateTest, NowDateIsTheLocalDate) {
  std::time_t now = std::time(nullptr);
  // The fields of tm count years from 1900 and months from 0, hence the two offsets in the
  // makeDate call.
  std::tm local{};
  localtime_r(&now, &local);
  double today = makeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  double got = nowDate();
  EXPECT_GE(got, today);
  // The margin of 0.0001 day is about 8.6 seconds past the next midnight.
  EXPECT_LT(got, today + 1.0001);  // allows for midnight passing between the two reads
}

}  // namespace
}  // namespace orvo
