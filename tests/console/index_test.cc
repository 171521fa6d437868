// The console page on a real installation through the in-memory host: the page head, the
// request check, delete, logout and login, the login form, the save dispatch and the frame
// of the logged-in page.
#include <gtest/gtest.h>

#include <string>

#include "component/password_hash.h"
#include "component/settings_file.h"
#include "console/installation_settings.h"
#include "platform/convert.h"
#include "platform/text.h"
#include "tests/console/list_markup.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::GraphPage;
using testing::Installation;
using testing::visitorSession;
using testing::kEmptyList;

// These constants are compared with whole pages by EXPECT_EQ, so every doubled space, missing
// quote and stray blank in them counts. They are changed only together with the markup the page
// writes.
const std::string kHead =
    "<title>" + std::string(ProductCaption) + "</title>" +
    "<style type=text/css >.STYLE3 {font-size: 12; }.STYLE4 {font-size: 12px}" +
    ".STYLE5 {color: #FF0000}.STYLE6 {color: #FFFFFF}" +
    ".STYLE7 {font-size: 12px; color: #009900; }.STYLE9 {font-size: 14px}</style>";

const std::string kLoginForm =
    std::string("<br><br><br><br><form name=form1 method=post action=index.asp >") +
    "<table  width=200 border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
    "borderColorDark=white>" +
    "<tr><td height=22 background=bg1.gif class=STYLE6><div align=center class=STYLE9 "
    "><strong>管理密码</strong></div></td>" +
    "</tr> <tr> <td><label><input name=pass type=password id=pass size=30   maxlength=40 "
    "></label></td></tr><tr><td><label>" +
    "<div align=left ><input type=submit name=Submit value=登陆 ></div></label></td></tr>" +
    "<tr><td><div align=center><a href=" + std::string(VendorSiteUrl) +
    " target=_blank class=STYLE7 >" + std::string(VendorCreditText) + "</a></div></td>" +
    "</tr></table></form>";

const std::string kTamperMessage = " 你想干什么?    Q我吗? " + std::string(ContactNumber) + " ";

// Stands before kToolbar because the strings of one source file are initialised in the order of
// their definitions. Moved below it, kToolbar would be built from a string that is not constructed
// yet.
const std::string kCredit = "&nbsp;<a href=" + std::string(VendorSiteUrl) +
                            " target=_blank ><font color=009900>" + std::string(VersionCreditText) +
                            "</font></a>&nbsp;" + "版本号1.0&nbsp;&nbsp;";

// Ends inside an open table cell. The list of list_markup.h goes into that cell, and its kFrameEnd
// closes the cell, the row and the outer table.
const std::string kToolbar =
    std::string(
        "<table width=800 border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
        "borderColorDark=white>") +
    "<tr><td height=20 class=STYLE4>" + "<table width=100% border=0>" + "<tr>" + "<td>&nbsp;" +
    "<a href=?a=add class=STYLE3>新建图表</a> &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;" + "</td>" +
    "<td>&nbsp;" + kCredit + "</td>" + "<td>" + "<a href=" + std::string(VendorSiteUrl) +
    " target=_blank ><font color=red><div id=zorka></div></font></a>" +
    "<script type=text/javascript>MiniSite.zorka.print('zorka');</script>" + "</td>" +
    "<td>&nbsp;" + "</td>" + "<td>&nbsp;" + "&nbsp;&nbsp;<a href=index.asp?a=out>退出</a>" +
    "</td>" + "</tr>" + "</table>" + "</td></tr><tr><td class=STYLE4>";

// The row is written with or without the notice. Without it the cell holds a single blank, so a
// page that saved nothing still ends with this table.
std::string statusRow(bool added) {
  return std::string("<table width=800 border=0 align=center cellpadding=2 cellspacing=2 >") +
         "<tr>" + "<td>" + (added ? "  <span class=STYLE9 >添加成功</span>" : "") +
         " </td></tr></table>";
}

// Each test gets an Installation of its own, so charts and settings written by one test do not
// reach the next. Within a test, requests share that installation and whatever session is handed
// to run(), which builds a new page object per request.
class IndexTest : public ::testing::Test {
 protected:
  // The notice loader script, as copyright_tishi writes it on its own.
  std::string loaderScript() {
    // The script is taken from the page code itself, on a page that runs nothing else. These tests
    // therefore fix where the script stands in the page, not what it says.
    GraphPage page(inst, visitorSession());
    page.graph().copyright_tishi();
    return page.finish();
  }
  // The logged-in page of an empty store, after what `before` holds.
  std::string loggedInEmptyPage(bool added = false) {
    return kHead + loaderScript() + kToolbar + kEmptyList + statusRow(added);
  }
  // The session is shared with the caller, who can inspect it afterwards or pass it to a second
  // run() as the same visitor's next request. A form left out means a request without posted
  // fields.
  std::string run(std::shared_ptr<PageSession> session, KeyValues query, KeyValues form = {}) {
    GraphPage page(inst, std::move(session), std::move(query), std::move(form));
    page.graph().index();
    return page.finish();
  }
  // Starts with the configured password already in the session, so the page counts as logged in
  // without a login post.
  std::shared_ptr<PageSession> admin() { return visitorSession(inst.password()); }
  std::string loggedInPassword(const std::shared_ptr<PageSession>& s) {
    return CStr(s->get("pass"));
  }

  Installation inst;
};

// Comparing the whole page also proves that neither the loader script nor the toolbar is sent
// before a login.
TEST_F(IndexTest, AVisitorGetsTheHeadAndTheLoginForm) {
  EXPECT_EQ(run(visitorSession(), {}), kHead + kLoginForm);
}

TEST_F(IndexTest, TheLoggedInPageOfAnEmptyStoreIsTheFrameWithAnEmptyList) {
  EXPECT_EQ(run(admin(), {}), loggedInEmptyPage());
}

// The typed text is cut to forty characters and tidied, the configured one is compared as it
// stands. Forty p's plus "extra" are cut to forty and match, while a configured password of 41 p's
// can't be reached by any typed text. A typed "a<%b" becomes "a&lt;%b", so it matches only a
// configuration spelled that way. An empty configured password lets nobody in.
TEST_F(IndexTest, LoginComparesTheTidiedFirstFortyCharacters) {
  struct Case {
    std::string configured, typed;
    bool loggedIn;
  } cases[] = {
      {"Secret-Pw1", "Secret-Pw1", true},
      {"Secret-Pw1", "secret-pw1", false},
      {"Secret-Pw1", "", false},
      {"Secret-Pw1", "Secret-Pw1 ", false},
      {"Secret-Pw1", "Secret-\"Pw1", true},  // FormatStr drops the quote
      {"Secret-Pw1", "Secret-\nPw1", true},  // and the line feed
      {"a\"b", "a\"b", false},               // a configured quote never matches
      {"a&lt;%b", "a<%b", true},             // "<%" is changed before the comparison
      {"a<%b", "a<%b", false},
      {std::string(40, 'p'), std::string(40, 'p') + "extra", true},
      {std::string(41, 'p'), std::string(41, 'p'), false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    // The settings file is read as GBK, so the UTF-8 literals of this source are converted before
    // they are written.
    inst.dir().write("system.ini", utf8ToGbk("[配置信息]\r\nSystem_pass=" + c.configured +
                                             "\r\nforbid=drop\r\n"));
    // Without this call a case could be judged by the password of the case before it.
    forgetSettingsLook(inst.dir().file("system.ini"));  // rewritten by this process
    // A new session for each case, or a login that succeeded earlier would make a later wrong
    // password look accepted.
    auto session = visitorSession();
    std::string page = run(session, {}, {{"pass", c.typed}, {"Submit", "登陆"}});
    // A refused password adds no message. The answer equals the page a plain visitor gets.
    EXPECT_EQ(page, c.loggedIn ? loggedInEmptyPage() : kHead + kLoginForm)
        << c.configured << " / " << c.typed;
    // The session keeps the configured value, not the typed one: after typing Secret-"Pw1 it holds
    // Secret-Pw1.
    EXPECT_EQ(loggedInPassword(session), c.loggedIn ? c.configured : "") << c.typed;
  }
}

TEST_F(IndexTest, LoginVerifiesATypedPasswordAgainstAConfiguredHash) {
  const std::string hash = hashPassword("Secret-Pw1");
  inst.dir().write("system.ini", utf8ToGbk("[配置信息]\r\nSystem_pass=" + hash + "\r\n"));
  // In the third case the ten characters of the password and thirty blanks fill the forty, so
  // "tail" is cut off but the blanks stay. It fails because trailing blanks are not trimmed before
  // the check.
  struct Case {
    std::string typed;
    bool loggedIn;
  } cases[] = {
      {"Secret-Pw1", true},
      {"Secret-\"Pw1", true},  // tidied before the check, as for a plain password
      {"Secret-Pw1" + std::string(30, ' ') + "tail", false},
      {"secret-pw1", false},
      {hash, false},  // the hash itself is no password
      {"", false},
  };
  for (const auto& c : cases) {
    auto session = visitorSession();
    std::string page = run(session, {}, {{"pass", c.typed}});
    EXPECT_EQ(page, c.loggedIn ? loggedInEmptyPage() : kHead + kLoginForm) << c.typed;
    // With a hashed setting the session holds the hash, so the typed password is not kept there.
    EXPECT_EQ(loggedInPassword(session), c.loggedIn ? hash : "") << c.typed;
    EXPECT_EQ(page.find(hash), std::string::npos) << "the hash is never shown";
  }
}

TEST_F(IndexTest, LogoutEmptiesTheSessionAndWinsOverAPostedPassword) {
  auto session = admin();
  // The posted password is the right one, so only the precedence of the logout can produce the
  // login form here.
  EXPECT_EQ(run(session, {{"a", "out"}}, {{"pass", inst.password()}}), kHead + kLoginForm);
  // The settings kept in the session have to go as well as the login, hence forbid and System_pass
  // in this list.
  for (const char* key : {"pass", "forbid", "System_pass"}) {
    EXPECT_EQ(CStr(session->get(key)), "") << key;
  }
  // The next page loads the settings again and a login works.
  run(session, {}, {{"pass", inst.password()}});
  EXPECT_EQ(loggedInPassword(session), inst.password());
}

TEST_F(IndexTest, ATamperedIdOrPageLogsOut) {
  for (const char* key : {"id", "page"}) {
    auto session = admin();
    EXPECT_EQ(run(session, {{key, "abc"}}), kHead + kTamperMessage + kLoginForm) << key;
    // The second request has a clean query, so the tamper message is gone, but the login does not
    // come back.
    EXPECT_EQ(run(session, {}), kHead + kLoginForm) << "the next request is logged out too";
  }
  // Numbers in any of their forms pass the check.
  for (const char* value : {"12", "-1", "2.5", "1e3", " 7 "}) {
    // Each value gets a new logged-in session, since a failed check would log out the session for
    // the values after it.
    EXPECT_EQ(run(admin(), {{"page", value}}).find(kTamperMessage), std::string::npos) << value;
  }
}

// The request check comes first and ends the session's login, then the posted password is looked
// at. The page therefore shows the tamper message and the logged-in content together.
TEST_F(IndexTest, ATamperedIdWithTheRightPasswordLogsInAgain) {
  auto session = visitorSession();
  std::string page = run(session, {{"id", "abc"}}, {{"pass", inst.password()}});
  // The head is cut off the expected page so that the message can be put between the head and the
  // rest.
  EXPECT_EQ(page, kHead + kTamperMessage + loggedInEmptyPage().substr(kHead.size()));
}

TEST_F(IndexTest, DeleteRunsBeforeTheLoginIsDecided) {
  inst.exec("INSERT INTO 图表 (id, 标题) VALUES (1, 'a'), (2, 'b')");
  EXPECT_EQ(run(visitorSession(), {{"a", "del"}, {"id", "1"}}),
            kHead + "失败，没有权限！" + kLoginForm);
  // The refusal text alone would not prove that the row was spared, so the store is asked too.
  EXPECT_EQ(inst.scalar("SELECT group_concat(id) FROM 图表"), "1,2");

  std::string page = run(admin(), {{"a", "del"}, {"id", "1"}});
  EXPECT_EQ(inst.scalar("SELECT group_concat(id) FROM 图表"), "2");
  // Only the start is compared, because the list now holds a row for chart 2. It also shows that a
  // successful delete prints nothing ahead of the loader script.
  EXPECT_TRUE(page.starts_with(kHead + loaderScript() + kToolbar)) << page;
  EXPECT_EQ(page.find("失败"), std::string::npos);
}

// A complete add form post.
KeyValues addForm(const std::string& title) {
  // Complete enough to be saved as it is. Tests spoil or extend a copy with add(), which keeps the
  // earlier value of the same name: "left" added again is read as both values joined.
  return {{"biaoti", title},      {"sjk", "provider=sqlite; data source=$path_ky$demo.db"},
          {"SQL", "select 1, 2"}, {"left", "200"},
          {"top", "100"},         {"height", "250"},
          {"high", "250"},        {"kind", "1"},
          {"int_ky1", "0"},       {"int_ky2", "0"},
          {"preview", "添加"}};
}

// Action words are matched with their case: "Add" and "EDIT" neither save nor show the chart form.
// An edit saves only when the id is posted in the form; an id in the link just opens the form.
TEST_F(IndexTest, SaveDispatchByActionWord) {
  KeyValues refused = addForm("new");
  refused.add("left", "x");  // "200, x" is no number
  KeyValues editPost = addForm("changed");
  editPost.add("id", "1");
  struct Case {
    const char* name;
    KeyValues query, form;
    const char* titles;  // in the store afterwards
    bool added, formShown;
  } cases[] = {
      {"add with a title", {{"a", "add"}}, addForm("new"), "kept,new", true, false},
      {"add without a title", {{"a", "add"}}, addForm(""), "kept", false, true},
      {"add refused", {{"a", "add"}}, refused, "kept", false, true},
      {"Add is no action", {{"a", "Add"}}, addForm("new"), "kept", false, false},
      {"edit link without a post", {{"a", "edit"}, {"id", "1"}}, {}, "kept", false, true},
      {"edit without a posted id",
       {{"a", "edit"}, {"id", "1"}},
       addForm("changed"),
       "kept",
       false,
       true},
      {"EDIT is no action", {{"a", "EDIT"}, {"id", "1"}}, editPost, "kept", false, false},
  };
  for (const auto& c : cases) {
    // The store is reset for every case, since the successful add leaves a second chart behind.
    inst.exec("DELETE FROM 图表; INSERT INTO 图表 (id, 标题) VALUES (1, 'kept')");
    std::string page = run(admin(), c.query, c.form);
    // The inner query sorts by id because group_concat promises no order of its own. The added
    // chart then follows chart 1, giving "kept,new".
    EXPECT_EQ(inst.scalar("SELECT group_concat(标题) FROM (SELECT 标题 FROM 图表 ORDER BY id)"),
              c.titles)
        << c.name;
    EXPECT_EQ(page.find("添加成功") != std::string::npos, c.added) << c.name;
    // This exact tag marks the chart form. The login form is named form1 and can't be mistaken for
    // it.
    EXPECT_EQ(page.find("<form name=Form method=post >") != std::string::npos, c.formShown)
        << c.name;
  }
}

TEST_F(IndexTest, AnEditPostOverwritesTheChartAndShowsItsForm) {
  inst.exec("INSERT INTO 图表 (id, 标题, 图形类型) VALUES (4, 'old', 1)");
  KeyValues form = addForm("changed");
  // The id is posted as well as linked, because an edit without a posted id saves nothing.
  form.add("id", "4");
  std::string page = run(admin(), {{"id", "4"}, {"a", "edit"}, {"page", "1"}}, form);
  EXPECT_EQ(inst.scalar("SELECT 标题 FROM 图表 WHERE id=4"), "changed");
  EXPECT_NE(page.find("修改成功"), std::string::npos);
  EXPECT_EQ(page.find("添加成功"), std::string::npos);
}

}  // namespace
}  // namespace orvo
