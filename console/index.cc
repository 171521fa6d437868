// Graph::index, the administration console: one address answers every console action. In
// this order it writes the page head, checks the request, deletes and logs out on request,
// logs in, and then writes either the login form or the logged-in page: save dispatch,
// notice script, toolbar row, chart list, status row and the add or edit form. It writes no
// redirect and traps no errors.
//
// Changes come only from the console's own pages: a request that the browser says another
// site's page sent (Sec-Fetch-Site "cross-site" or "same-site") deletes, logs out, logs in and
// saves nothing, and its page is the one the same address shows without the change: the list
// (or the chart's form) to a logged-in administrator, the login form to anyone else. Browsers
// that send no such header, and "same-origin" or "none" (an address typed or bookmarked), are
// served as before.
#include <string>
#include <string_view>

#include "component/graph.h"
#include "component/password_hash.h"
#include "component/settings.h"
#include "console/chart_editor.h"
#include "console/chart_list.h"
#include "console/installation_settings.h"
#include "console/login_throttle.h"
#include "console/login_verifier.h"
#include "console/store_login_brake.h"
#include "platform/convert.h"
#include "platform/dispatch.h"
#include "platform/metrics.h"
#include "platform/text.h"

namespace orvo {

namespace {

void writeAll(Response& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out.write(piece);
}

void writeHead(Response& out) {
  writeAll(out, {"<title>", ProductCaption, "</title>"});
  writeAll(out, {"<style type=text/css >.STYLE3 {font-size: 12; }.STYLE4 {font-size: 12px}",
                 ".STYLE5 {color: #FF0000}.STYLE6 {color: #FFFFFF}",
                 ".STYLE7 {font-size: 12px; color: #009900; }.STYLE9 {font-size: 14px}</style>"});
}

// A present value that is not a number marks a tampered request.
bool notNumeric(const std::string& value) { return !value.empty() && !IsNumeric(Variant(value)); }

// True when the browser says that another site's page sent the request.
bool sentFromAnotherSite(const Request& request) {
  const std::string site = lowerText(request.serverVariables("HTTP_SEC_FETCH_SITE"));
  return site == "cross-site" || site == "same-site";
}

// A tampered id or page: the message, and the visitor is logged out unless the request came
// from another site's page (whose page then ends with the login form all the same). Returns
// whether the request was tampered with.
bool checkRequest(Graph& graph, bool fromAnotherSite) {
  const Request& request = graph.request();
  if (!notNumeric(request.item("id")) && !notNumeric(request.item("page"))) return false;
  writeAll(graph.response(), {" 你想干什么?    Q我吗? ", ContactNumber, " "});
  if (!fromAnotherSite) graph.session().set("pass", Variant(""));
  return true;
}

void logOut(Session& session) {
  session.set("pass", Variant(""));
  session.set("forbid", Variant(""));
  session.set("System_pass", Variant(""));
}

// Whether `entered` is the configured password. A hash is verified on the login checks' own
// threads, so that guessing costs the page workers no Argon2; a plain password is compared
// here.
LoginVerifier::Outcome checkPassword(const std::string& configured, const std::string& entered) {
  if (isPasswordHash(configured) && !entered.empty()) {
    return LoginVerifier::shared().verify(configured, entered);
  }
  return passwordMatches(configured, entered) ? LoginVerifier::Outcome::kMatches
                                              : LoginVerifier::Outcome::kDiffers;
}

// Logs in when the typed password, tidied and cut to 40 characters, is the configured one
// (the same text, or the text the configured hash was made from). The session then holds the
// configured value as the entered password, so the logged-in test stays an equality, and gets
// a new id. Failures are logged with the client's address, and an address that keeps failing
// waits before its posts are checked again (loopback addresses excepted). A post that finds
// the login checks busy is refused unchecked, like a post during a wait: the login form again,
// without a message.
void logIn(Graph& graph) {
  std::string posted = graph.request().form("pass");
  if (posted.empty()) return;
  const std::string address = graph.request().serverVariables("REMOTE_ADDR");
  LoginBrake* throttle =
      isLoopbackAddress(address) ? nullptr : &loginBrakeFor(graph.storeConnection());
  if (throttle && !throttle->mayTry(address)) {
    graph.response().appendToLog("console login refused unchecked (too many failures) from " +
                                 address);
    processMetrics().countLoginRefusal(LoginRefusal::kThrottled);
    return;
  }
  Variant typed(posted);
  graph.FormatStr(typed);
  std::string entered = leftChars(CStr(typed), kLoginPasswordLength);
  Variant configured = graph.session().get("system_pass");
  switch (checkPassword(CStr(configured), entered)) {
    case LoginVerifier::Outcome::kMatches:
      graph.session().set("pass", configured);
      graph.session().renewId();
      if (throttle) throttle->succeeded(address);
      return;
    case LoginVerifier::Outcome::kBusy:
      graph.response().appendToLog("console login refused unchecked (checks busy) from " + address);
      processMetrics().countLoginRefusal(LoginRefusal::kBusy);
      return;
    case LoginVerifier::Outcome::kDiffers:
      graph.response().appendToLog("console login failed from " + address);
      processMetrics().countLoginRefusal(LoginRefusal::kWrongPassword);
      if (throttle) throttle->failed(address);
      return;
  }
}

// The pieces of the login form that are longer than a line.
constexpr std::string_view kLoginTable =
    "<table  width=200 border=1 align=center cellSpacing=0  borderColorLight=#6595D6 "
    "borderColorDark=white>";
constexpr std::string_view kLoginCaption =
    "<tr><td height=22 background=bg1.gif class=STYLE6><div align=center class=STYLE9 "
    "><strong>管理密码</strong></div></td>";
constexpr std::string_view kLoginBox =
    "</tr> <tr> <td><label><input name=pass type=password id=pass size=30   maxlength=40 "
    "></label></td></tr><tr><td><label>";

void writeLoginForm(Response& out) {
  writeAll(out,
           {"<br><br><br><br><form name=form1 method=post action=index.asp >", kLoginTable,
            kLoginCaption, kLoginBox,
            "<div align=left ><input type=submit name=Submit value=登陆 ></div></label></td></tr>",
            "<tr><td><div align=center><a href=", VendorSiteUrl, " target=_blank class=STYLE7 >",
            VendorCreditText, "</a></div></td>", "</tr></table></form>"});
}

// The posted id as a 16-bit integer; a post without one gives 0.
Variant postedId(const Request& request) {
  std::string id = request.form("id");
  return Variant(static_cast<short>(id.empty() ? 0 : CInt(Variant(id))));
}

// True for an edit that posts an id or an add that posts a title: a save.
bool asksToSave(const Request& request, const std::string& action) {
  return (action == "edit" && !request.form("id").empty()) ||
         (action == "add" && !request.form("biaoti").empty());
}

// Saves what the request asks to save; returns the outcome, empty when nothing was saved.
std::string dispatchSave(Graph& graph, const std::string& action) {
  if (!asksToSave(graph.request(), action)) return "";
  Variant id = postedId(graph.request()), word(action);
  return CStr(graph.save(id, word));
}

// Logs a request from another site's page that asked for a change, which was not made.
void logRefusedChange(Graph& graph, const std::string& action, bool tampered) {
  const Request& request = graph.request();
  const bool asksForChange = tampered || action == "del" || action == "out" ||
                             !request.form("pass").empty() || asksToSave(request, action);
  if (!asksForChange) return;
  graph.response().appendToLog("console change refused (sent from another site's page) from " +
                               request.serverVariables("REMOTE_ADDR"));
}

constexpr std::string_view kFrameTable =
    "<table width=800 border=1 align=center cellSpacing=0 borderColorLight=#6595D6 "
    "borderColorDark=white>";

// The frame table and its toolbar row: add link, credit line (written by a second component
// object of the page, called by name), notice area, logout link; the list row follows.
void writeToolbar(Graph& graph) {
  Response& out = graph.response();
  writeAll(out, {kFrameTable, "<tr><td height=20 class=STYLE4>", "<table width=100% border=0>",
                 "<tr>", "<td>&nbsp;"});
  Variant credit = graph.server().createObject(kGraphProgId);
  writeAll(out, {"<a href=?a=add class=STYLE3>新建图表</a> &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;", "</td>",
                 "<td>&nbsp;"});
  callByName(*credit.object(), "copyright", {Variant(short{1})});
  writeAll(out,
           {"</td>", "<td>", "<a href=", VendorSiteUrl,
            " target=_blank ><font color=red><div id=zorka></div></font></a>",
            "<script type=text/javascript>MiniSite.zorka.print('zorka');</script>", "</td>",
            "<td>&nbsp;", "</td>", "<td>&nbsp;", "&nbsp;&nbsp;<a href=index.asp?a=out>退出</a>",
            "</td>", "</tr>", "</table>", "</td></tr><tr><td class=STYLE4>"});
}

void writeStatusRow(Response& out, const std::string& outcome) {
  writeAll(out, {"<table width=800 border=0 align=center cellpadding=2 cellspacing=2 >", "<tr>",
                 "<td>"});
  if (outcome == "add_ok") out.write("  <span class=STYLE9 >添加成功</span>");
  out.write(" </td></tr></table>");
}

}  // namespace

void Graph::index() {
  writeHead(response());
  const bool fromAnotherSite = sentFromAnotherSite(request());
  const bool tampered = checkRequest(*this, fromAnotherSite);
  const std::string action = request().item("a");
  if (fromAnotherSite) {
    logRefusedChange(*this, action, tampered);
  } else {
    if (action == "del") del();
    if (action == "out") logOut(session());
    logIn(*this);
  }
  if (!IsLoggedIn() || (fromAnotherSite && tampered)) {
    writeLoginForm(response());
    return;
  }

  const std::string outcome = fromAnotherSite ? "" : dispatchSave(*this, action);
  ChartListPage list = openChartList(*this);
  copyright_tishi();
  writeToolbar(*this);
  writeChartList(*this, list);
  writeStatusRow(response(), outcome);
  if (action == "add" && outcome != "add_ok") writeAddForm(*this);
  if (action == "edit") writeEditForm(*this, list.current, outcome);
}

}  // namespace orvo
