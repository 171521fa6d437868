// The console's chart list on a real installation: the table of one page of stored charts,
// the shading of odd rows, the preview, edit and delete links, the total, the page links and
// how the requested page is settled.
#include "console/chart_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "tests/console/list_markup.h"
#include "tests/support/installation.h"
#include "tests/support/script_errors.h"

namespace orvo {
namespace {

using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;
using testing::kListHead;
using testing::kTotalsHead;
using testing::kFrameEnd;
using testing::totals;

// Checks the console's chart list as exact markup. Tests store rows by SQL, render them through
// list(), which opens the list, writes it and finishes the page, and compare the whole body with
// text put together from expectedRow, the shared head and total pieces and the two page link
// helpers. The opening step settles the current page and the writing step takes it over, so the
// fixture keeps that value for tests that check its type as well as its text. Charts are shown
// five to a page.
std::string plainPage(int n) { return "&nbsp;" + std::to_string(n) + "&nbsp;"; }
std::string pageLink(int n) {
  return "<b>&nbsp;<a href=index.asp?page=" + std::to_string(n) + ">" + std::to_string(n) +
         "</a>&nbsp;</b>";
}

// What one row of the list shows, as texts.
struct ListedRow {
  std::string id;
  std::string title;
  std::string caption = "柱型图表－纵";
  std::string time = "2026-01-05 13:05:00";
  // The defaults here and in StoredChart belong together: a chart stored with empty dates and
  // texts and zero numbers gives exactly this link, with each empty date written as 0.
  std::string link = "&time1=0&time2=0&str1=&str2=&int1=0&int2=0";  // after id_tu
};

// Position counts from 1 within the shown page and decides the shading; the id plays no part in
// it. The page text goes into the edit link only, the delete link carries none.
std::string expectedRow(const ListedRow& r, int position, const std::string& page) {
  const bool odd = position % 2 == 1;
  // Each cell passes its colour attribute with its own blanks around it, because the comparison is
  // byte for byte. Evening out the spacing would break every odd row.
  auto onOdd = [odd](const char* text) { return std::string(odd ? text : ""); };
  return "<tr> " + ("<td height=20 " + onOdd(" bgcolor=#D2E6FF ") + " class=STYLE4>&nbsp;") +
         ("<a href=tu_dll.asp?id_tu=" + r.id + r.link + " target=_blank>") + r.title +
         " </a>&nbsp;</td>" + ("<td class=STYLE4 " + onOdd(" bgcolor=#D2E6FF  ") + ">") +
         r.caption + "&nbsp;</td>" + ("<td class=STYLE4 " + onOdd("bgcolor=#D2E6FF") + " > ") +
         r.time + "&nbsp;</td> " +
         (" <td  " + onOdd("bgcolor=#D2E6FF") + " class=STYLE3><a href=?id=" + r.id +
          "&a=edit&page=" + page + "  >修改</a></td> <td  ") +
         onOdd(" bgcolor=#D2E6FF ") + " class=STYLE3 > " +
         "<a href='javascript:if(confirm(\"确实要删除吗?\"))location=\"index.asp?a=del&id=" + r.id +
         "\"'>删除</a></td></tr>";
}

// A stored chart; every value is a SQL literal so that tests can store odd values.
struct StoredChart {
  int id;
  std::string title;
  std::string kind = "1";
  std::string time = "'2026-01-05 13:05:00'";
  std::string time1 = "''", time2 = "''", str1 = "''", str2 = "''";
  std::string int1 = "0", int2 = "0";
};

class ChartListTest : public ::testing::Test {
 protected:
  // The fields are joined into the statement as they are, so a text must bring its own quotes, as
  // in "'a'", while NULL or 2.50 can be stored bare.
  void store(const StoredChart& c) {
    inst.exec(
        "INSERT INTO 图表 (id, 标题, 图形类型, time, time_ky1, time_ky2, str_ky1, str_ky2, "
        "int_ky1, int_ky2) VALUES (" +
        std::to_string(c.id) + ", " + c.title + ", " + c.kind + ", " + c.time + ", " + c.time1 +
        ", " + c.time2 + ", " + c.str1 + ", " + c.str2 + ", " + c.int1 + ", " + c.int2 + ")");
  }
  // Charts 1..count titled "t01", "t02", ... so that the title order is the id order.
  void storeNumbered(int count) {
    for (int id = 1; id <= count; ++id) store({.id = id, .title = "'" + titleOf(id) + "'"});
  }
  // The zero keeps text order equal to number order up to 99: "t02" sorts before "t10", whereas
  // "t2" would sort after it.
  static std::string titleOf(int id) { return (id < 10 ? "t0" : "t") + std::to_string(id); }

  // The list of a logged-in page with the given request, opened and written.
  std::string list(KeyValues query = {}) {
    GraphPage page(inst, visitorSession(inst.password()), std::move(query));
    // Kept in the fixture so that a test can check the settled page after the markup; each call of
    // list() overwrites it.
    current = openChartList(page.graph()).current;
    writeChartList(page.graph(), ChartListPage{current});
    // Has to be checked before finish(), because the page end drops rs from the object.
    EXPECT_FALSE(page.graph().rs->isOpen()) << "the list closes its result";
    return page.finish();
  }

  // The rows of numbered charts first..last at the given list page.
  std::string numberedRows(int first, int last, const std::string& page) {
    std::string rows;
    for (int id = first; id <= last; ++id) {
      // The position starts again at 1 for the first chart of the range, so chart 6 as the first
      // row of page 2 is shaded although its id is even.
      rows += expectedRow({.id = std::to_string(id), .title = titleOf(id)}, id - first + 1, page);
    }
    return rows;
  }

  Installation inst;
  Variant current;
};

TEST_F(ChartListTest, EmptyTableShowsTheHeadersAZeroTotalAndNoPageLinks) {
  EXPECT_EQ(list({{"page", "3"}}), kListHead + kTotalsHead + totals(0) + kFrameEnd);
  EXPECT_TRUE(current.isEmpty()) << "an empty list settles no current page";
}

TEST_F(ChartListTest, SixChartsFillTwoPagesWithOddRowsShaded) {
  storeNumbered(6);
  EXPECT_EQ(list(), kListHead + numberedRows(1, 5, "1") + kTotalsHead + totals(6) + plainPage(1) +
                        pageLink(2) + kFrameEnd);
  // The second page holds the one chart left over, and the plain number and the link have changed
  // places.
  EXPECT_EQ(list({{"page", "2"}}), kListHead + numberedRows(6, 6, "2") + kTotalsHead + totals(6) +
                                       pageLink(1) + plainPage(2) + kFrameEnd);
}

TEST_F(ChartListTest, ExactlyFiveChartsMakeOnePage) {
  // Five is the boundary: a full page must not bring a link to an empty second one.
  storeNumbered(5);
  EXPECT_EQ(list(), kListHead + numberedRows(1, 5, "1") + kTotalsHead + totals(5) + plainPage(1) +
                        kFrameEnd);
}

TEST_F(ChartListTest, PageThatNamesNoPageOfTheListShowsPageOne) {
  storeNumbered(6);
  const std::string pageOne = kListHead + numberedRows(1, 5, "1") + kTotalsHead + totals(6) +
                              plainPage(1) + pageLink(2) + kFrameEnd;
  // Two pages exist, so 0, -3 and 9 lie outside them. 40000 is past the 16-bit range and 1e400
  // past that of a double, and neither may raise an error; "", "abc" and "2.5x" are no numbers at
  // all.
  for (const char* requested : {"0", "-3", "9", "", "abc", "40000", "1e400", "2.5x"}) {
    EXPECT_EQ(list({{"page", requested}}), pageOne) << requested;
    // The fallback is the integer 1, while an accepted request stays the string that was received.
    // The row links therefore say page=1 here and not the refused text.
    ASSERT_EQ(current.type(), VarType::Integer) << requested;
    EXPECT_EQ(current.integer(), 1) << requested;
  }
  EXPECT_EQ(list(), pageOne) << "no page at all";
}

TEST_F(ChartListTest, FractionalPageRoundsHalvesToEvenAndLinksCarryItAsReceived) {
  storeNumbered(11);  // three pages
  struct Case {
    const char* requested;
    int shown;
  } cases[] = {{"2.5", 2}, {"2.6", 3}, {"1.5", 2}, {"0.6", 1}, {" 3 ", 3}};
  // Halves go to the even neighbour, so 1.5 and 2.5 both show page 2, while 2.6 shows page 3 and
  // 0.6 page 1. Blanks around the number are accepted.
  for (const auto& c : cases) {
    std::string links;
    for (int n = 1; n <= 3; ++n) links += n == c.shown ? plainPage(n) : pageLink(n);
    // For "2.6" the shown page is 3, so first is (3 - 1) * 5 + 1 = 11, and the last row is capped
    // at 11 instead of 15: one row.
    const int first = (c.shown - 1) * 5 + 1;
    EXPECT_EQ(list({{"page", c.requested}}),
              kListHead + numberedRows(first, std::min(first + 4, 11), c.requested) + kTotalsHead +
                  totals(11) + links + kFrameEnd)
        << c.requested;
    // The rounded number picks the rows, but the settled value remains the received text, and the
    // edit links repeat it, even the blanks of " 3 ".
    ASSERT_TRUE(current.isString()) << c.requested;
    EXPECT_EQ(current.str(), c.requested);
  }
  // 3.5 rounds to 4, beyond the last page.
  list({{"page", "3.5"}});
  // An integer shows that the fallback was taken; an accepted page would have left a string.
  EXPECT_EQ(current.type(), VarType::Integer);
}

TEST_F(ChartListTest, PageIsReadFromThePostedFormWhenTheQueryHasNone) {
  storeNumbered(6);
  // The query is empty and the fourth argument is the posted form, so the 2 can only come from
  // there.
  GraphPage page(inst, visitorSession(inst.password()), {}, {{"page", "2"}});
  ChartListPage settled = openChartList(page.graph());
  ASSERT_TRUE(settled.current.isString());
  EXPECT_EQ(settled.current.str(), "2");
}

TEST_F(ChartListTest, TitlesAreCutToFortyCharacters) {
  const std::string latin40(40, 'a');
  std::string chinese40;
  // Forty of these are 120 bytes in UTF-8, so a cut that counted bytes would show far fewer
  // characters than the Latin case does.
  for (int i = 0; i < 40; ++i) chinese40 += "图";
  struct Case {
    std::string stored;
    std::string shown;
  } cases[] = {
      {latin40 + "bcdefghijk", latin40},
      {chinese40 + "表表表表表表表表表表", chinese40},
      {latin40, latin40},
      {"短的", "短的"},
  };
  for (const auto& c : cases) {
    // Each case stores its chart under id 1 again, so the table is emptied first; this also keeps
    // the list at one row and the total at 1.
    inst.exec("DELETE FROM 图表");
    store({.id = 1, .title = "'" + c.stored + "'"});
    EXPECT_EQ(list(), kListHead + expectedRow({.id = "1", .title = c.shown}, 1, "1") + kTotalsHead +
                          totals(1) + plainPage(1) + kFrameEnd);
  }
}

TEST_F(ChartListTest, TitlesShowTheirAnglesAsTextAndKeepTheirReferences) {
  const std::string latin39(39, 'a');
  struct Case {
    std::string stored;
    std::string shown;
  } cases[] = {
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      // The editor stores a typed "<%" as "&lt;%": the list shows "<%" again.
      {"&lt;% 图表 %&gt;", "&lt;% 图表 %&gt;"},
      {"R&D \"q\" 'q'", "R&D \"q\" 'q'"},
      // The cut counts the title's own characters, before "<" becomes "&lt;".
      {latin39 + "<b>", latin39 + "&lt;"},
  };
  for (const auto& c : cases) {
    inst.exec("DELETE FROM 图表");
    // Doubling the single quotes is for the SQL literal only; the stored title has them once.
    store({.id = 1, .title = "'" + replaceAll(c.stored, "'", "''") + "'"});
    EXPECT_EQ(list(), kListHead + expectedRow({.id = "1", .title = c.shown}, 1, "1") + kTotalsHead +
                          totals(1) + plainPage(1) + kFrameEnd)
        << c.stored;
  }
}

TEST_F(ChartListTest, PreviewLinkCarriesTheStoredTestValues) {
  struct Case {
    StoredChart stored;
    std::string link;
  } cases[] = {
      {{.id = 1, .title = "'a'"}, "&time1=0&time2=0&str1=&str2=&int1=0&int2=0"},
      {{.id = 1,
        .title = "'a'",
        .time1 = "NULL",
        .time2 = "NULL",
        .str1 = "NULL",
        .str2 = "NULL",
        .int1 = "NULL",
        .int2 = "NULL"},
       "&time1=0&time2=0&str1=&str2=&int1=&int2="},
      {{.id = 1,
        .title = "'a'",
        .time1 = "'2026-01-01'",
        .time2 = "'2026-12-31 23:59:59'",
        .str1 = "'华东'",
        .str2 = "'x'",
        .int1 = "'007'",
        .int2 = "-12"},
       "&time1=2026-01-01&time2=2026-12-31%2023:59:59&str1=华东&str2=x&int1=7&int2=-12"},
      {{.id = 1, .title = "'a'", .int1 = "2.50", .int2 = "'-0'"},
       "&time1=0&time2=0&str1=&str2=&int1=2.5&int2=0"},
      // A number test value that is no number cannot break the list; it is passed on.
      {{.id = 1, .title = "'a'", .int1 = "'abc'", .int2 = "''"},
       "&time1=0&time2=0&str1=&str2=&int1=abc&int2="},
  };
  for (const auto& c : cases) {
    inst.exec("DELETE FROM 图表");
    store(c.stored);
    EXPECT_EQ(list(), kListHead + expectedRow({.id = "1", .title = "a", .link = c.link}, 1, "1") +
                          kTotalsHead + totals(1) + plainPage(1) + kFrameEnd)
        << c.link;
  }
}

TEST_F(ChartListTest, PreviewLinkEncodesCharactersThatWouldBreakTheAddress) {
  // The doubled quote in the second literal is SQL for a single one, so the stored text is <'">中.
  // Its first four characters are percent-encoded and the Chinese one is passed through.
  store({.id = 1, .title = "'a'", .str1 = "'a b&c#d+e%f'", .str2 = "'<''\">中'"});
  EXPECT_EQ(list(), kListHead +
                        expectedRow({.id = "1",
                                     .title = "a",
                                     .link = "&time1=0&time2=0&str1=a%20b%26c%23d%2Be%25f"
                                             "&str2=%3C%27%22%3E中&int1=0&int2=0"},
                                    1, "1") +
                        kTotalsHead + totals(1) + plainPage(1) + kFrameEnd);
}

TEST_F(ChartListTest, KindCellShowsTheCaptionOfTheStoredCode) {
  struct Case {
    const char* kind;
    const char* caption;
  } cases[] = {
      {"1", "柱型图表－纵"},
      {"2", "柱型图表－横"},
      {"3", "扇型图表－１"},
      {"4", "扇型图表－２"},
      {"5", "折线图表"},
      {"'5'", "折线图表"},
      {"9", ""},
      {"0", ""},
      {"2.5", ""},
      {"NULL", ""},
      {"'x'", ""},
      {"''", ""},
  };
  for (const auto& c : cases) {
    inst.exec("DELETE FROM 图表");
    store({.id = 1, .title = "'a'", .kind = c.kind});
    EXPECT_EQ(list(), kListHead +
                          expectedRow({.id = "1", .title = "a", .caption = c.caption}, 1, "1") +
                          kTotalsHead + totals(1) + plainPage(1) + kFrameEnd)
        << c.kind;
  }
}

TEST_F(ChartListTest, TimeOfTheLastChangeIsWrittenInTheDateTextForm) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"'2026-01-05 13:05:00'", "2026-01-05 13:05:00"},
      {"'2026-01-05 00:00:00'", "2026-01-05"},
      {"NULL", ""},
  };
  for (const auto& c : cases) {
    inst.exec("DELETE FROM 图表");
    store({.id = 1, .title = "'a'", .time = c.stored});
    EXPECT_EQ(list(), kListHead + expectedRow({.id = "1", .title = "a", .time = c.shown}, 1, "1") +
                          kTotalsHead + totals(1) + plainPage(1) + kFrameEnd)
        << c.stored;
  }
}

TEST_F(ChartListTest, RowsAreOrderedByTitle) {
  // Ids and titles are ordered differently on purpose: the rows come as 2, 3, 1, and shading
  // follows the place in the list, so charts 2 and 1 are the shaded ones.
  store({.id = 1, .title = "'c'"});
  store({.id = 2, .title = "'a'"});
  store({.id = 3, .title = "'b'"});
  EXPECT_EQ(list(), kListHead + expectedRow({.id = "2", .title = "a"}, 1, "1") +
                        expectedRow({.id = "3", .title = "b"}, 2, "1") +
                        expectedRow({.id = "1", .title = "c"}, 3, "1") + kTotalsHead + totals(3) +
                        plainPage(1) + kFrameEnd);
}

TEST_F(ChartListTest, OpeningFailsWithoutTheLogin) {
  storeNumbered(1);
  GraphPage page(inst, visitorSession("wrong"));
  // The refusal comes from the opening step as a script error, before any markup is written, so
  // the finished page is empty.
  EXPECT_EQ(testing::errorNumberOf([&] { openChartList(page.graph()); }), errc::kConnectionClosed);
  EXPECT_EQ(page.finish(), "");
}

}  // namespace
}  // namespace orvo
