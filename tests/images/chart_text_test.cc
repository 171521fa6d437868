// The characters a chart text shows in the PNG: those the SVG image's <text> shows for the
// same character data.
#include "images/chart_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

TEST(ChartDisplayText, ShowsTheCharactersTheSvgTextShows) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"一月", "一月"},
      {"  一月  ", "一月"},
      {"a   b", "a b"},
      {"a\tb", "a b"},
      {"\t\ta \t b\t", "a b"},
      {"二\n月", "二月"},  // a line break is dropped, not a blank
      {"a\r\nb", "ab"},
      {"a \n b", "a b"},
      {" \n\t ", ""},
      {"c\x01"
       "d",
       "c\xEF\xBF\xBD"
       "d"},  // a control character the SVG replaces
      {"A\xFF"
       "B",
       "A\xEF\xBF\xBD"
       "B"},                                             // a byte that is no UTF-8
      {"全角\xE3\x80\x80空格", "全角\xE3\x80\x80空格"},  // U+3000 is no blank of the SVG's
      {"(12)33.33%", "(12)33.33%"},
  };
  std::string shown;
  for (const auto& c : cases) {
    chartDisplayText(c.text, shown);
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

}  // namespace
}  // namespace orvo
