// /chart.csv: the rows the chart's statement returned, for spreadsheet programs.
#include <gtest/gtest.h>

#include <string>

#include "images/csv_text.h"
#include "tests/images/image_site.h"

namespace orvo {
namespace {

using testing::ImageSite;

// The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
const std::string kBom = "\xEF\xBB\xBF";

class ChartCsvTest : public ::testing::Test {
 protected:
  // Each row brings a case of its own: plain text, a comma with quotes, a line break inside a
  // field, and NULL beside an empty string.
  ChartCsvTest() {
    site.installation().exec(
        "CREATE TABLE sales (month TEXT, amount NUMERIC, note TEXT);"
        "INSERT INTO sales VALUES ('一月', 10, 'plain'), ('Feb, Mar', 2.5, 'say \"hi\"'),"
        "  ('Apr', -7, 'two' || char(13) || char(10) || 'lines'), (NULL, NULL, '');",
        "data.db");
  }

  PageResult csv(int id, const std::string& str1 = "") {
    return site.run("/chart.csv",
                    {{"id_tu", std::to_string(id)}, {"time1", "2026-01-01"},
                     {"time2", "2026-12-31"}, {"str1", str1}});
  }

  ImageSite site;
};

TEST_F(ChartCsvTest, HoldsTheStatementsRowsUnderAHeaderOfFieldNames) {
  // "Apr" replaces $str_ky1$ and filters that row out. The NULL month needs its own condition,
  // because NULL <> 'Apr' is not true in SQL.
  site.addChart(1, 1, "select month as 月份, amount, note from sales where month <> '$str_ky1$' "
                      "or month is null");
  PageResult r = csv(1, "Apr");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.contentType, "text/csv; charset=utf-8");
  // A quote inside a quoted field is doubled, so say "hi" becomes "say ""hi""". NULL and the empty
  // string both give an empty field, hence the last row ",,".
  EXPECT_EQ(r.body, kBom +
                        "月份,amount,note\r\n"
                        "一月,10,plain\r\n"
                        "\"Feb, Mar\",2.5,\"say \"\"hi\"\"\"\r\n"
                        ",,\r\n");
}

TEST_F(ChartCsvTest, QuotesAFieldWithALineBreakAndKeepsAnEmptyResultsHeader) {
  site.addChart(1, 1, "select note from sales where month = 'Apr'");
  // The line break stays in the field as it was stored; only the quotes keep it from ending the
  // row.
  EXPECT_EQ(csv(1).body, kBom + "note\r\n\"two\r\nlines\"\r\n");
  // Any statement that runs gives its rows: one field is enough, and no rows is a header.
  site.addChart(2, 1, "select month, amount from sales where 0");
  PageResult empty = csv(2);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, kBom + "month,amount\r\n");
}

TEST_F(ChartCsvTest, FailsAsTheImagesDo) {
  site.addChart(1, 1, "select * from sales; drop table sales");
  // The second statement gets the whole request refused with 422, and the message names the word.
  // Chart 9 was never added, which is a 404 instead.
  PageResult refused = csv(1);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.contentType, "text/plain; charset=utf-8");
  EXPECT_NE(refused.body.find("drop"), std::string::npos);
  EXPECT_EQ(csv(9).status, 404);
}

}  // namespace
}  // namespace orvo
