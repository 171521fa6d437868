// The console through the real HTTP host against requests that another site's page starts:
// the strict session cookie, and the changing requests (delete, logout, save, login post,
// tampered id) that a browser marks as sent from another site or a sibling host, which change
// nothing, next to the same requests from the console itself, typed addresses and browsers
// that do not tell.
#include <gtest/gtest.h>

#include <optional>

#include "app/routes.h"
#include "app/serve_command.h"
#include "platform/text.h"
#include "tests/http/console_markers.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::holds;
using testing::kForm;
using testing::kLoginBox;
using testing::kLogoutLink;

// The editor's post of a chart titled `title` (an add, or with "id=1&" in front an edit).
std::string chartPost(const std::string& title) {
  return "biaoti=" + title +
         "&sjk=provider%3Dsqlite%3B+data+source%3D%24path_ky%24demo.db"
         "&SQL=select+1%2C+2&left=200&top=100&height=250&high=250&kind=1&int_ky1=0&int_ky2=0";
}

class ConsoleCrossSite : public ::testing::Test {
 protected:
  ConsoleCrossSite() {
    options.installationFolder = inst.folder();
    options.bindingSessionKeys = bindingSessionKeys();
    server.emplace(inst.registry(), hostRoutes(), options);
  }

  // A fresh logged-in session: its cookie header.
  httplib::Headers logIn() {
    auto login = server->client().Post("/index.asp", "pass=" + inst.password(), kForm);
    EXPECT_TRUE(holds(login, kLogoutLink));
    return {{"Cookie", "ORVOSESSID=" + testing::sessionIdOf(login)}};
  }
  bool loggedIn(const httplib::Headers& cookie) {
    return holds(server->client().Get("/index.asp", cookie), kLogoutLink);
  }
  std::string titles() const {
    return inst.scalar("SELECT group_concat(标题) FROM (SELECT 标题 FROM 图表 ORDER BY id)");
  }

  testing::Installation inst;
  HttpHostOptions options;
  std::optional<testing::RunningHost> server;
};

TEST_F(ConsoleCrossSite, TheSessionCookieIsStrictHttpOnlyForTheWholeSiteAndEndsWithTheBrowser) {
  auto login = server->client().Post("/index.asp", "pass=" + inst.password(), kForm);
  ASSERT_TRUE(login);
  const std::string cookie = login->get_header_value("Set-Cookie");
  const std::string id = testing::sessionIdOf(login);
  ASSERT_EQ(id.size(), 32u) << cookie;
  EXPECT_EQ(cookie, "ORVOSESSID=" + id + "; Path=/; HttpOnly; SameSite=Strict");
}

// Sec-Fetch-Site values: the two that name another page's site, the two of the console's own
// pages and typed addresses, and none at all (older browsers, scripts).
struct Site {
  const char* value;  // nullptr: no header
  bool refused;
};
constexpr Site kSites[] = {
    {"cross-site", true},   {"same-site", true}, {"Cross-Site", true},
    {"same-origin", false}, {"none", false},     {nullptr, false},
};

httplib::Headers withSite(httplib::Headers headers, const Site& site) {
  if (site.value) headers.emplace("Sec-Fetch-Site", site.value);
  return headers;
}

TEST_F(ConsoleCrossSite, ChangesSentFromAnotherSitesPageChangeNothing) {
  struct Action {
    const char* what;
    bool post;
    std::string target, body;
    const char* titlesAfter;  // when served
    bool loggedInAfter;       // when served
  } actions[] = {
      {"delete", false, "/index.asp?a=del&id=1", "", "two", true},
      {"logout", false, "/index.asp?a=out", "", "one,two", false},
      {"edit save", true, "/index.asp?a=edit&id=1", "id=1&" + chartPost("changed"), "changed,two",
       true},
      {"add save", true, "/index.asp?a=add", chartPost("new"), "one,two,new", true},
      {"tampered id", false, "/index.asp?id=abc", "", "one,two", false},
  };
  for (const Site& site : kSites) {
    for (const auto& a : actions) {
      const std::string name = std::string(a.what) + " / " + (site.value ? site.value : "none");
      inst.exec("DELETE FROM 图表; INSERT INTO 图表 (id, 标题) VALUES (1, 'one'), (2, 'two')");
      httplib::Headers cookie = logIn();
      auto client = server->client();
      auto r = a.post ? client.Post(a.target, withSite(cookie, site), a.body, kForm)
                      : client.Get(a.target, withSite(cookie, site));
      ASSERT_TRUE(r) << name;
      EXPECT_EQ(r->status, 200) << name;
      EXPECT_EQ(titles(), site.refused ? "one,two" : a.titlesAfter) << name;
      EXPECT_EQ(loggedIn(cookie), site.refused || a.loggedInAfter) << name;
      if (site.refused && a.what != std::string("tampered id")) {
        EXPECT_TRUE(holds(r, kLogoutLink)) << name << ": the page without the change";
        EXPECT_FALSE(holds(r, "失败")) << name;
        EXPECT_FALSE(holds(r, "修改成功")) << name;
        EXPECT_FALSE(holds(r, "添加成功")) << name;
      }
    }
  }
  EXPECT_TRUE(server->logged({"console change refused (sent from another site's page) from"}));
}

TEST_F(ConsoleCrossSite, ALoginPostFromAnotherSitesPageIsNotChecked) {
  for (const Site& site : kSites) {
    const std::string name = site.value ? site.value : "none";
    auto r =
        server->client().Post("/index.asp", withSite({}, site), "pass=" + inst.password(), kForm);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(holds(r, kLogoutLink), !site.refused) << name;
    EXPECT_EQ(holds(r, kLoginBox), site.refused) << name << ": the login form again";
  }
}

TEST_F(ConsoleCrossSite, ADeleteLinkWithoutTheCookieDeletesNothing) {
  // What a browser sends for another site's link now: the strict cookie stays behind.
  inst.exec("INSERT INTO 图表 (id, 标题) VALUES (1, 'one')");
  httplib::Headers cookie = logIn();
  auto r = server->client().Get("/index.asp?a=del&id=1", {{"Sec-Fetch-Site", "cross-site"}});
  ASSERT_TRUE(r);
  EXPECT_TRUE(holds(r, kLoginBox));
  EXPECT_FALSE(holds(r, "失败")) << "no refusal text: nothing was asked of del";
  EXPECT_EQ(titles(), "one");
  EXPECT_TRUE(loggedIn(cookie)) << "the next click inside the console is still logged in";
}

}  // namespace
}  // namespace orvo
