// Splitting a line series' style text into its five parts.
#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "render/chart_tables.h"

namespace orvo {
namespace {

// Four commas already make five parts, so ",,,," parses to five empty ones, and a trailing comma
// leaves an empty caption rather than an error.
TEST(SeriesStyle, SplitsIntoFivePartsAndIgnoresTheRest) {
  struct Case {
    const char* text;
    SeriesStyle parts;
  } cases[] = {
      {"#FF0000,1.5,1,2,Sales", {"#FF0000", "1.5", "1", "2", "Sales"}},
      {"#FF0000,1.5,1,2,Sales,2008,extra", {"#FF0000", "1.5", "1", "2", "Sales"}},
      {",,,,", {"", "", "", "", ""}},
      {"#339900,1,1,2,", {"#339900", "1", "1", "2", ""}},
  };
  for (const Case& c : cases) {
    SeriesStyle s = parseSeriesStyle(c.text);
    // EXPECT lets the remaining fields and rows run after a mismatch; the streamed text tells
    // which row failed.
    EXPECT_EQ(s.colour, c.parts.colour) << c.text;
    EXPECT_EQ(s.stroke_weight, c.parts.stroke_weight) << c.text;
    EXPECT_EQ(s.line_type, c.parts.line_type) << c.text;
    EXPECT_EQ(s.point_type, c.parts.point_type) << c.text;
    EXPECT_EQ(s.caption, c.parts.caption) << c.text;
  }
}

TEST(SeriesStyle, FewerThanFivePartsAreOutOfRange) {
  // The last text has three commas, hence four parts: "Sales" sits in the point type's place and
  // no caption follows.
  for (const char* text : {"", "#FF0000", "#FF0000,1.5,1,Sales"}) {
    try {
      parseSeriesStyle(text);
      // Reached only if the parse returns; without it, a missing exception would pass unnoticed.
      ADD_FAILURE() << text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), errc::kSubscriptOutOfRange) << text;
    }
  }
}

}  // namespace
}  // namespace orvo
