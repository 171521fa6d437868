// The console's chart editor on a real installation: the add form with its defaults, the edit
// form of a stored chart with its values escaped into the boxes, the marked kind, the save
// address and the preview link, and the cases that write no form.
#include "console/chart_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/error.h"
#include "tests/support/installation.h"
#include "tests/support/script_errors.h"

namespace orvo {
namespace {

using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;

// The line-chart help panel, as the add form writes it.
const std::string kLinePanelAdd =
    std::string("<table width=166 border=0 ><tr><td width=10 >&nbsp;</td>") +
    "<td width=146 ><span class=STYLE5 >折线图的说明</span></td></tr>" +
    "<tr><td height=275 >&nbsp;</td><td valign=top class=STYLE4><p>[#FF0000,1,1,2,搜狐]</p>"
    "<p>参数1,线条的颜色</p>" +
    "<p>参数2,线条的宽度</p><p>参数3,线条的类型</p><p>参数4,转折点的类型</p><p>参数5,线条名称</p>" +
    "<p>把它按照这个格式作为SQL数组的字段名即可控制.</p>" +
    "<p><span class=STYLE5 >( 所写请不要包含 &quot; 号,如果没有正确生成图形请参考例子,"
    "检查SQL语句 )</span><br></p></td></tr>" +
    "<tr><td>&nbsp;</td><td>&nbsp;</td></tr></table></td></tr></table>";

// The rest of the panel after its first piece, as the edit form writes it.
const std::string kLinePanelEditRest =
    std::string("<td width=146 ><span class=STYLE5 >折线图的说明</span></td></tr>") +
    "<tr><td height=275 >&nbsp;</td><td valign=top class=STYLE4><p>[#FF0000,1,1,2,搜狐]</p>" +
    "<p>参数1,线条的颜色</p> <p>参数2,线条的宽度</p><p>参数3,线条的类型</p>"
    "<p>参数4,转折点的类型</p>" +
    "<p>参数5,线条名称</p><p>把它按照这个格式作为SQL数组的字段名即可控制.</p>" +
    "<p><span class=STYLE5 >( 所写请不要包含 &quot; 号,如果没有正确生成图形请参考例子,"
    "检查SQL语句 )</span><br>" +
    "</p></td></tr><tr><td>&nbsp;</td><td>&nbsp;</td></tr></table></td></tr></table>";

// The tag help table after its opening piece.
const std::string kTagHelpBody =
    std::string("<tr>") +
    "<td><span class=STYLE4 ><span class=STYLE5 >标签使用说明&nbsp;(请参看标签的例子)"
    "</span></span></td>" +
    "</tr>" + "<tr>" + "<td><span class=STYLE4 >&lt;%<br>Set GraphObj = Server.CreateObject(" +
    "\"" + "Orvo_Graph.Graph" + "\"" + ")" +
    "<br>GraphObj.tu 30,时间参数1,时间参数2,字符参数1,字符参数2,数字参数1,数字参数2<br>%&gt;"
    "&nbsp;</span></td>" +
    "</tr>" + "<tr>" +
    "<td><span class=STYLE4 >控件提供了6个调用参数,在SQL语言插入对应标签即可使用,2个数字标签,"
    "2个时间标签,2个字符标签&nbsp;</span></td>" +
    "</tr>" + "<tr>" +
    "<td><span class=STYLE4 >时间标签1 ( $time_ky1$ )&nbsp;、时间标签2 ( $time_ky2$ )</span></td>" +
    "</tr>" + "<tr>" +
    "<td><span class=STYLE4 >字符标签1 ( $str_ky1$ )&nbsp;、字符标签2 ( $str_ky2$ )&nbsp;"
    "</span></td>" +
    "</tr>" + "<tr>" +
    "<td><span class=STYLE4 >数字标签1 ( $int_ky1$ )&nbsp;、数字标签2 ( $int_ky2$ )&nbsp;"
    "</span></td>" +
    "</tr>" + "<tr>" + "<td><span class=STYLE4 >DLL路径标签 ( $path_ky$ )&nbsp;</span></td>" +
    "</tr>" + "</table>";

// Shared by both forms and followed by kTagHelpBody, but reached differently: the add form puts a
// <br> before it and closes the form after the help, while the edit form closes the form first and
// then writes two blanks. Pages are compared byte for byte, so the doubled blanks inside the tag
// count too.
const std::string kTagHelpTableOpening =
    "<table  width=800 border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
    "borderColorDark=white>";

// The opening and closing piece of each entry of the kind list, codes 1 to 5.
const std::pair<std::string, std::string> kKindOptions[] = {
    {"<option value=1 ", ">柱型图表－纵</option>"}, {"<option value=2 ", ">柱型图表－横</option>"},
    {"<option value=3 ", ">扇型图表－１</option>"}, {"<option value=4 ", ">扇型图表－２</option>"},
    {"<option value=5 ", ">折线图表</option>"},
};

// Builds the kind list with one entry marked. The mark brings its own blanks, so kindList(4)
// yields "<option value=4  selected >" with two blanks before the word, while an unmarked entry
// stays "<option value=1 >". A number outside 1 to 5 matches no entry and leaves the list
// unmarked.
std::string kindList(int selected) {
  std::string list;
  for (int k = 1; k <= 5; ++k) {
    list += kKindOptions[k - 1].first + (k == selected ? " selected " : "") +
            kKindOptions[k - 1].second;
  }
  return list;
}

// The whole add form as one literal, so any changed blank or attribute order shows up. New charts
// start at left 200, top 100 and 250 by 250, with no kind marked. The box named height holds the
// width (宽) and the one named high holds the height (高). The two number tags start at 0, while the
// time and text tags have no value attribute at all.
const std::string kAddForm =
    std::string("<form name=Form method=post >") +
    "<table  width=800 border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
    "borderColorDark=white><tr><td>" +
    "<table width=100%  border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
    "borderColorDark=white>" +
    "<tr><td width=200 height=20 background=bg1.gif><span class=STYLE4>&nbsp;</span></td>" +
    "<td background=bg1.gif><span class=STYLE4>&nbsp;</span></td> </tr> <tr><td><span "
    "class=STYLE4>名称</span></td> <td>" +
    "<span class=STYLE4><input name=biaoti type=text id=biaoti size=76  maxlength=70 > "
    "</span></td></tr><tr>" +
    "<td><span class=STYLE4>数据库</span></td> <td> <textarea name=sjk cols=75 rows=3 id=sjk "
    "></textarea></td></tr>" +
    "<tr><td><span class=STYLE4>SQL 语言</span></td><td><span class=STYLE4><textarea name=SQL "
    "cols=75 rows=8 id=SQL ></textarea>" +
    "<br>(第2个字段必须是数值型,具体可参考例子,请小心执行SQL语句,根据设置或许能执行删除等操作)"
    "</span></td></tr><tr><td><span class=STYLE4>图型位置</span></td>" +
    "<td><span class=STYLE4>距离左边<input name=left type=text id=left value=200 size=5 "
    "maxlength=5 >" +
    ",距离顶部分<input name=top type=text id=top value=100 size=5 maxlength=5 >" +
    ",宽<input name=height type=text id=height value=250 size=5 maxlength=5 >" +
    ",高<input name=high type=text id=high value=250 size=5 maxlength=5 > ( * )</span></td></tr>" +
    "<tr><td><span class=STYLE4>图形类型</span></td><td><span class=STYLE4>" +
    "<select name=kind id=kind >" + "<option value=1 >柱型图表－纵</option>" +
    "<option value=2 >柱型图表－横</option>" + "<option value=3 >扇型图表－１</option>" +
    "<option value=4 >扇型图表－２</option>" + "<option value=5 >折线图表</option>" +
    "</select></span></td></tr>" + "<tr>" + "<td><span class=STYLE4>时间标签</span>&nbsp;</td>" +
    "<td><span class=STYLE4>$time_ky1$<input name=time_ky1 type=text id=time_ky1 size=19 "
    "maxlength=19 >&nbsp;" +
    "$time_ky2$<input name=time_ky2 type=text id=time_ky2 size=19 maxlength=19 >(测试时用)"
    "</span></td>" +
    "</tr>" + "<tr>" + "<td><span class=STYLE4>字符标签</span>&nbsp;</td>" +
    "<td><span class=STYLE4>&nbsp;$str_ky1$<input name=str_ky1 type=text id=str_ky1 size=19 "
    "maxlength=19 >&nbsp;" +
    "&nbsp;$str_ky2$<input name=str_ky2 type=text id=str_ky2 size=19 maxlength=19 >(测试时用)"
    "</span></td>" +
    "</tr>" + "<tr>" + "<td><span class=STYLE4>数据标签</span>&nbsp;</td>" +
    "<td><span class=STYLE4>&nbsp;$int_ky1$<input name=int_ky1 type=text id=int_ky1 value=0 "
    "size=19 maxlength=9 >&nbsp;" +
    "&nbsp;$int_ky2$<input name=int_ky2 type=text id=int_ky2 value=0 size=19 maxlength=9 >"
    "(测试时用)</span></td>" +
    "</tr>" + "<tr><td><span class=STYLE4>&nbsp;</span></td><td><span class=STYLE4>" +
    "<input type=submit name=preview value=添加 "
    "onclick={document.Form.target='';document.Form.action='index.asp?a=add'}> " +
    "<input type=submit name=preview value=执行SQL语句 "
    "onclick={document.Form.target='_blank';document.Form.action='field_dll.asp'}> " +
    "</span></td></tr></table></td><td>" + kLinePanelAdd + "<br>" + kTagHelpTableOpening +
    kTagHelpBody + "</form>";

// The texts an edit form shows: box values as written into the page, the preview link's
// values after id_tu, the kind marked, the save address's id and page.
struct EditView {
  // The id of the stored chart, used for the hidden box and the preview link. It can differ from
  // receivedId when the query string carries a fraction.
  std::string id = "1";
  // Pasted into the page without further treatment, so a test must give these in their
  // HTML-escaped form, not as stored.
  std::string title = {}, source = {}, sql = {};
  // The same numbers that storePlain() stores, so a plain chart needs none of them named. In the
  // page, width goes into the box named height, and height into the one named high.
  std::string left = "200", top = "100", width = "250", height = "250";
  // 0 stands for a form whose list has no marked entry.
  int kind = 1;
  std::string time1 = {}, time2 = {}, str1 = {}, str2 = {}, int1 = "0", int2 = "0";
  // Begins with an ampersand because it is joined straight onto the id in the link. It is spelled
  // out apart from the boxes since the link percent-encodes values where the boxes use HTML
  // entities.
  std::string preview = "&time1=&time2=&str1=&str2=&int1=0&int2=0";
  // The id exactly as the query string gave it, which is what the save address repeats.
  std::string receivedId = "1";
  // Kept as text because the address shows the page as it was passed, fraction or nothing
  // included.
  std::string page = "1";
  bool saved = false;
};

// The three rows of test values. Unlike in the add form, every box has a value attribute in single
// quotes, even when the value is empty. A blank inside a value is therefore kept, and an
// apostrophe has to arrive as &#39; or it would end the attribute early.
std::string tagBoxes(const EditView& v) {
  return std::string("<tr>") + "<td><span class=STYLE4>时间标签</span>&nbsp;</td>" +
         "<td><span class=STYLE4>$time_ky1$<input name=time_ky1 type=text id=time_ky1 value='" +
         v.time1 + "' size=19 maxlength=19 >&nbsp;" +
         "$time_ky2$<input name=time_ky2 type=text id=time_ky2 value='" + v.time2 +
         "' size=19 maxlength=19 >(测试时用)</span></td>" + "</tr>" + "<tr>" +
         "<td><span class=STYLE4>字符标签</span>&nbsp;</td>" +
         "<td><span class=STYLE4>&nbsp;$str_ky1$<input name=str_ky1 type=text id=str_ky1 value='" +
         v.str1 + "' size=19 maxlength=19 >&nbsp;" +
         "&nbsp;$str_ky2$<input name=str_ky2 type=text id=str_ky2 value='" + v.str2 +
         "' size=19 maxlength=19 >(测试时用)</span></td>" + "</tr>" + "<tr>" +
         "<td><span class=STYLE4>数据标签</span>&nbsp;</td>" +
         "<td><span class=STYLE4>&nbsp;$int_ky1$<input name=int_ky1 type=text id=int_ky1 value='" +
         v.int1 + "' size=19 maxlength=9 >&nbsp;" +
         "&nbsp;$int_ky2$<input name=int_ky2 type=text id=int_ky2 value='" + v.int2 +
         "' size=19 maxlength=9 >(测试时用)</span></td>" + "</tr>";
}

// Assembles the complete expected page from a view, so each test states only what differs from a
// plain chart. The stored id appears twice, in the hidden box and in the preview link, while the
// save address takes receivedId and page. The saved message closes the surrounding span and opens
// a new one, which is why it carries both tags.
std::string editForm(const EditView& v) {
  return std::string("<form name=Form method=post >") +
         "<table  width=800 border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
         "borderColorDark=white>" +
         "<tr><td>" +
         "<table width=100% border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
         "borderColorDark=white>" +
         "<tr> <td width=200 height=20 background=bg1.gif><span class=STYLE4>&nbsp;</span></td>" +
         "<td background=bg1.gif><span class=STYLE4>" +
         "<input name=id type=hidden id=id value=" + v.id + " > &nbsp;" +
         (v.saved ? "</span><span class=STYLE6 STYLE9 ><strong>修改成功</strong></span><span "
                    "class=STYLE4>"
                  : "") +
         " </span></td></tr><tr><td><span class=STYLE4>名称</span></td><td><span class=STYLE4>" +
         "<input name=biaoti type=text id=biaoti value=" + "'" + v.title + "'" +
         " size=76 maxlength=70 >" +
         "</span></td></tr><tr><td><span class=STYLE4>数据库</span></td><td>" +
         "<textarea name=sjk cols=75 rows=3 id=sjk >" + v.source + "</textarea>" +
         "</td></tr><tr><td><span class=STYLE4>SQL 语言</span></td><td><span class=STYLE4>" +
         "<textarea name=SQL cols=75 rows=8 id=SQL >" + v.sql +
         "</textarea><br>( 第二个字段必须是数值型,具体可参考例子,请小心执行SQL语句,"
         "根据设置或许能执行删除等操作 )</span></td>" +
         "</tr><tr><td><span class=STYLE4>图型位置</span></td><td><span class=STYLE4>距离左边" +
         "<input name=left type=text id=left value=" + v.left + " size=5 maxlength=5 >,距离顶部分" +
         "<input name=top type=text id=top value=" + v.top + " size=5 maxlength=5 >,宽" +
         "<input name=height type=text id=height value=" + v.width + " size=5 maxlength=5 >,高" +
         "<input name=high type=text id=high value=" + v.height +
         " size=5 maxlength=5 >( * )</span></td>" +
         "</tr><tr><td><span class=STYLE4>图形类型</span></td><td><span class=STYLE4>" +
         "<select name=kind id=kind >" + kindList(v.kind) + " </select></span></td></tr>" +
         tagBoxes(v) + "<tr><td><span class=STYLE4>&nbsp;</span></td>" + "<td><span class=STYLE4>" +
         "<input type=submit name='preview' value='保存' "
         "onclick={document.Form.target='';document.Form.action='index.asp?id=" +
         v.receivedId + "&a=edit&page=" + v.page + "'}> " +
         "<input type=submit name='preview' value='执行SQL语句' "
         "onclick={document.Form.target='_blank';document.Form.action='field_dll.asp'}>" +
         "<label>&nbsp;<input type=reset name=Submit value=重置 >" + "</label>&nbsp;" +
         "<a href=tu_dll.asp?id_tu=" + v.id + v.preview + " target=_blank>" +
         "查看图表(保存后方生效)</a>&nbsp;" +
         " </span></td></tr></table></td><td valign=top ><table width=166 border=0 ><tr><td "
         "width=10 >&nbsp;</td>" +
         kLinePanelEditRest + "</form>" + "  " + kTagHelpTableOpening + kTagHelpBody;
}

// Each test stores charts in its own installation, renders them through editPage() and compares
// the result with editForm() of the view it expects. Since whole pages are compared, a test about
// one value also guards everything around it.
class ChartEditorTest : public ::testing::Test {
 protected:
  // Stores a chart; `values` are SQL literals for the columns after id, in table order.
  void store(int id, const std::string& values) {
    // The literals are pasted into the statement unquoted, so callers can pass NULL or a value of
    // an unusual type. There must be fifteen, the last being the time column, and an apostrophe
    // inside a text has to be doubled.
    inst.exec(
        "INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型, time_ky1, time_ky2, "
        "str_ky1, str_ky2, int_ky1, int_ky2, time) VALUES (" +
        std::to_string(id) + ", " + values + ")");
  }
  // A chart with plain values and the given kind literal.
  void storePlain(int id, const std::string& kind = "1") {
    // The kind goes in as an SQL literal too: 4 stores a number, '4' with its quotes stores text,
    // and NULL stores nothing.
    store(id, "'Sales', 'dsn', 'select 1', 200, 100, 250, 250, " + kind +
                  ", '', '', '', '', 0, 0, '2026-01-05 13:05:00'");
  }
  // The counterpart of storePlain(): position, size, kind and test values come from the defaults
  // of EditView, so the two must change together. Both ids start out equal; a test that asks with
  // another spelling overwrites receivedId.
  EditView plainView(int id) {
    EditView v{.id = std::to_string(id), .title = "Sales", .source = "dsn", .sql = "select 1"};
    v.receivedId = v.id;
    return v;
  }

  // The edit form of a logged-in page with the given query string.
  std::string editPage(KeyValues query, const Variant& page = Variant("1"),
                       std::string_view outcome = "") {
    // A fresh page and session for each call, so the rounds of a loop share only what is stored in
    // the installation. The session carries the installation's own password, which makes the
    // visitor logged in.
    GraphPage p(inst, visitorSession(inst.password()), std::move(query));
    writeEditForm(p.graph(), page, outcome);
    return p.finish();
  }

  // The test framework builds a new fixture for each test, so charts stored by one test are not
  // seen by another.
  Installation inst;
};

// Needs no stored chart and no query string, only the login.
TEST_F(ChartEditorTest, AddFormIsWrittenWholeWithItsDefaults) {
  GraphPage page(inst, visitorSession(inst.password()));
  writeAddForm(page.graph());
  EXPECT_EQ(page.finish(), kAddForm);
}

TEST_F(ChartEditorTest, EditFormShowsTheStoredChart) {
  // Every column gets a value unlike its default, so a mixed-up pair of boxes would show. The
  // fraction 20.5 must come back unrounded, and $path_ky$ must appear as the tag itself, not as
  // the folder it stands for in a chart's source.
  store(7,
        "'Sales by month', 'provider=sqlite; data source=$path_ky$data.db', "
        "'select month, amount from sales', 10, 20.5, 300, 200, 5, '2026-01-01', "
        "'2026-12-31 23:59:59', '华东', 'x', 12, -3, '2026-01-05 13:05:00'");
  // In the preview link the blank of the second time becomes %20, while its colons and the Chinese
  // text stay as they are. The boxes show the same values unencoded. The stored time column
  // appears nowhere in the form.
  EditView v{.id = "7",
             .title = "Sales by month",
             .source = "provider=sqlite; data source=$path_ky$data.db",
             .sql = "select month, amount from sales",
             .left = "10",
             .top = "20.5",
             .width = "300",
             .height = "200",
             .kind = 5,
             .time1 = "2026-01-01",
             .time2 = "2026-12-31 23:59:59",
             .str1 = "华东",
             .str2 = "x",
             .int1 = "12",
             .int2 = "-3",
             .preview =
                 "&time1=2026-01-01&time2=2026-12-31%2023:59:59&str1=华东&str2=x&int1=12"
                 "&int2=-3",
             .receivedId = "7",
             .page = "2"};
  // The page argument is 2 here, so the save address cannot pass by writing the usual 1.
  EXPECT_EQ(editPage({{"id", "7"}}, Variant("2")), editForm(v));
}

// Text that reads as a number counts as that number, so '4' marks the fourth entry. Unknown codes,
// NULL, empty text and letters still give the full form, only without a mark; in that case a
// browser shows the first entry of the list.
TEST_F(ChartEditorTest, StoredKindIsMarkedInTheList) {
  // An SQL literal, quotes included, as storePlain() takes it.
  struct Case {
    const char* stored;
    int marked;  // 0: no entry is marked
  } cases[] = {{"1", 1}, {"2", 2}, {"3", 3},    {"4", 4},   {"5", 5}, {"'4'", 4},
               {"9", 0}, {"0", 0}, {"NULL", 0}, {"'x'", 0}, {"''", 0}};
  for (const auto& c : cases) {
    // Every round stores its chart under id 1 again, so the previous one has to go first.
    inst.exec("DELETE FROM 图表");
    storePlain(1, c.stored);
    EditView v = plainView(1);
    v.kind = c.marked;
    EXPECT_EQ(editPage({{"id", "1"}}), editForm(v)) << c.stored;
  }
}

// The outcome is matched exactly, case included: Edit_ok brings no message, and neither does
// add_ok, although it also reports a success. The chart itself stays the same in all rounds, so
// the message is the only possible difference.
TEST_F(ChartEditorTest, SavedMessageOnlyAfterASuccessfulEdit) {
  storePlain(1);
  for (const char* outcome : {"edit_ok", "edit_no", "add_ok", "", "Edit_ok"}) {
    EditView v = plainView(1);
    // Wrapped in a string because comparing two character pointers would compare addresses, not
    // text.
    v.saved = std::string(outcome) == "edit_ok";
    EXPECT_EQ(editPage({{"id", "1"}}, Variant("1"), outcome), editForm(v)) << outcome;
  }
}

// Covers the five characters that HTML escaping concerns, in quoted attributes and in text areas.
// The stored SQL holds a closing textarea tag, which would end the box early if it were written as
// it stands.
TEST_F(ChartEditorTest, StoredValuesComeBackEscapedIntoTheBoxes) {
  // Doubled apostrophes are SQL quoting: chart''s is stored as chart's and '''t1''' as 't1' with
  // one apostrophe at each end.
  store(1,
        "'A \"big\" chart''s <title> & more', 'a&b', 'select 1 </textarea><b>x</b>', 1, 2, 3, 4, "
        "1, '''t1''', 't\"2', '<s>', 'a b', 5, 6, NULL");
  // The same value is written in two ways: 't1' is &#39;t1&#39; in its box and %27t1%27 in the
  // link. The link's address has no quotes around it in the page, so a bare blank or > would cut
  // it short.
  EditView v{.id = "1",
             .title = "A &quot;big&quot; chart&#39;s &lt;title&gt; &amp; more",
             .source = "a&amp;b",
             .sql = "select 1 &lt;/textarea&gt;&lt;b&gt;x&lt;/b&gt;",
             .left = "1",
             .top = "2",
             .width = "3",
             .height = "4",
             .time1 = "&#39;t1&#39;",
             .time2 = "t&quot;2",
             .str1 = "&lt;s&gt;",
             .str2 = "a b",
             .int1 = "5",
             .int2 = "6",
             .preview = "&time1=%27t1%27&time2=t%222&str1=%3Cs%3E&str2=a%20b&int1=5&int2=6"};
  EXPECT_EQ(editPage({{"id", "1"}}), editForm(v));
}

// Within each pair of tags the first value is NULL and the second is empty text, and both must
// look the same in the form.
TEST_F(ChartEditorTest, EmptyTestValuesStayEmptyInBoxesAndPreview) {
  store(1, "'t', '', '', 1, 2, 3, 4, 1, NULL, '', NULL, '', NULL, '', NULL");
  // The two numbers have to be emptied explicitly, because a view starts them at 0. An absent
  // number must not turn into a 0 on the page.
  EditView v{.id = "1",
             .title = "t",
             .left = "1",
             .top = "2",
             .width = "3",
             .height = "4",
             .int1 = "",
             .int2 = "",
             .preview = "&time1=&time2=&str1=&str2=&int1=&int2="};
  EXPECT_EQ(editPage({{"id", "1"}}), editForm(v));
}

// A fractional id is rounded to the nearest whole number, halves going to the even one, so 2.5 and
// 1.5 both find chart 2. The hidden box and the preview link then show 2, while the save address
// repeats the text that was received. The page is passed through likewise, with 2.5 staying 2.5.
TEST_F(ChartEditorTest, SaveAddressKeepsTheReceivedIdAndTheListPage) {
  storePlain(2);
  struct Case {
    const char* receivedId;
    // Given as text, as a short and as an empty value, since the form has to write each kind; the
    // empty one leaves nothing after page=.
    Variant page;
    const char* written;
  } cases[] = {
      {"2", Variant("2.5"), "2.5"}, {"2", Variant(static_cast<short>(1)), "1"},
      {"2", Variant(), ""},  // an empty list settles no page
      {"2.5", Variant("3"), "3"},   {"1.5", Variant("1"), "1"},
  };
  for (const auto& c : cases) {
    // Starts from the stored id, so only the save address is changed by the two lines below.
    EditView v = plainView(2);
    v.receivedId = c.receivedId;
    v.page = c.written;
    EXPECT_EQ(editPage({{"id", c.receivedId}}, c.page), editForm(v)) << c.receivedId;
  }
}

// Chart 1 exists, so an id read too loosely would bring up its form. 0.4 rounds to 0, which names
// no chart, 1e20 is beyond any integer id, and "1 or 1=1" is not taken as a condition. All of them
// give an empty page, not an error page.
TEST_F(ChartEditorTest, NoFormWithoutAStoredChartOfThatId) {
  storePlain(1);
  for (const char* id : {"", "9", "0", "-1", "abc", "1 or 1=1", "1e20", "0.4"}) {
    EXPECT_EQ(editPage({{"id", id}}), "") << id;
  }
  // A missing field behaves like an empty one.
  EXPECT_EQ(editPage({}), "") << "no id at all";
  // The edit form reads the query string alone: an id posted in the form names no chart.
  GraphPage posted(inst, visitorSession(inst.password()), {}, {{"id", "1"}});
  // The same id 1 that works in the query string, so the empty page can only be due to where it
  // was sent.
  writeEditForm(posted.graph(), Variant("1"), "");
  EXPECT_EQ(posted.finish(), "");
}

// The chart is stored and the id is right, so the wrong password alone decides the result. Unlike
// an unknown id, which quietly writes nothing, this raises a script error.
TEST_F(ChartEditorTest, EditFormFailsWithoutTheLogin) {
  storePlain(1);
  GraphPage page(inst, visitorSession("wrong"), {{"id", "1"}});
  EXPECT_EQ(testing::errorNumberOf([&] { writeEditForm(page.graph(), Variant("1"), ""); }),
            errc::kConnectionClosed);
  // Nothing was written before the error was raised, so no half-finished form reaches the visitor.
  EXPECT_EQ(page.finish(), "");
}

}  // namespace
}  // namespace orvo
