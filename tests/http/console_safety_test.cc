// The console's guards through the real HTTP host: a hashed password, a new session id at
// login, requests from other sites' pages refused, the brake on guessing per client behind a
// named proxy, the headers that keep other sites from framing the console, and a log that
// never holds the password or its hash.
#include <gtest/gtest.h>

#include "app/installation.h"
#include "app/routes.h"
#include "app/serve_command.h"
#include "component/password_hash.h"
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

// Each test gets a fresh fixture and so an installation of its own. The constructor writes only
// the settings file; the tests start the host themselves, after the file is in place, because they
// need different options and one of them runs two hosts.
class ConsoleSafety : public ::testing::Test {
 protected:
  ConsoleSafety() {
    // The settings file as init writes it: the password's hash.
    inst.dir().write(
        "system.ini",
        utf8ToGbk("[配置信息]\r\nSystem_pass=" + hashPassword(kPassword) + "\r\nforbid=drop\r\n"));
  }
  HttpHostOptions options(std::vector<std::string> proxies = {}) {
    HttpHostOptions o;
    o.installationFolder = inst.folder();
    o.bindingSessionKeys = bindingSessionKeys();
    o.trustedProxies = std::move(proxies);
    return o;
  }
  // The text goes into the body as it is, so callers pass it already form-encoded. kPassword holds
  // only letters, digits and a hyphen and needs no encoding.
  static std::string loginBody(const std::string& typed) { return "pass=" + typed; }

  static constexpr const char* kPassword = "Console-Pw9";
  testing::Installation inst;
};

TEST_F(ConsoleSafety, HashedPasswordLogsInOnlyWithItsText) {
  testing::RunningHost server(inst.registry(), hostRoutes(), options());
  auto client = server.client();
  // "%22" decodes to a double quote, so the second case arrives as Console-"Pw9 and matches once
  // the quote is dropped. The fourth is the right 11 characters plus 31 more, 42 in all: a correct
  // beginning must not be enough.
  struct Case {
    std::string typed;  // form-encoded
    bool loggedIn;
  } cases[] = {
      {kPassword, true},
      {"Console-%22Pw9", true},  // the quote goes before the check
      {"console-pw9", false},
      {std::string(kPassword) + std::string(31, 'x'), false},
      {"", false},
  };
  for (const auto& c : cases) {
    // The httplib client keeps no cookies, so each post starts without a session and a login from
    // an earlier case can't make a later one pass.
    auto r = client.Post("/index.asp", loginBody(c.typed), kForm);
    ASSERT_TRUE(r);
    EXPECT_EQ(holds(r, kLogoutLink), c.loggedIn) << c.typed;
  }
}

TEST_F(ConsoleSafety, ALoginGetsANewSessionIdAndTheOldOneIsForgotten) {
  testing::RunningHost server(inst.registry(), hostRoutes(), options());
  auto client = server.client();
  // A visitor with a session of its own (the logout writes to it, so it is kept).
  auto first = client.Get("/index.asp?a=out");
  std::string before = testing::sessionIdOf(first);
  ASSERT_FALSE(before.empty());
  // Sent by hand with the login post, so that the host sees a visitor who already has a session
  // and has to replace its id.
  httplib::Headers oldCookie = {{"Cookie", "ORVOSESSID=" + before}};

  auto login = client.Post("/index.asp", oldCookie, loginBody(kPassword), kForm);
  ASSERT_TRUE(holds(login, kLogoutLink));
  std::string after = testing::sessionIdOf(login);
  ASSERT_FALSE(after.empty()) << "the login sets a new cookie";
  EXPECT_NE(after, before);

  // Both ids are tried after the login: the new one must carry it, and the old one must not, or
  // whoever knew the id beforehand would be logged in too.
  EXPECT_TRUE(holds(client.Get("/index.asp", {{"Cookie", "ORVOSESSID=" + after}}), kLogoutLink));
  EXPECT_TRUE(holds(client.Get("/index.asp", oldCookie), kLoginBox)) << "the old id is no login";

  // The hash is salted, so its full text differs from run to run; the search is for the prefix
  // that every argon2id hash in this format begins with.
  for (const std::string& line : server.log()) {
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find("$argon2id$"), std::string::npos) << line;
  }
}

TEST_F(ConsoleSafety, ChangesFromAnotherSitesPageAreRefused) {
  testing::RunningHost server(inst.registry(), hostRoutes(), options());
  auto client = server.client();
  // The port is known only once the host runs, so its own origin is built here. The "other port"
  // case has the same scheme and address and differs in the port alone, which is enough to be
  // foreign.
  const std::string self = "http://127.0.0.1:" + std::to_string(server.host().port());
  struct Case {
    const char* what;
    bool post;
    std::string target;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"login post from another site",
       true,
       "/index.asp",
       {{"Origin", "http://evil.example"}},
       403},
      {"login post, foreign referer",
       true,
       "/index.asp",
       {{"Referer", "http://evil.example/x"}},
       403},
      {"login post, origin null", true, "/index.asp", {{"Origin", "null"}}, 403},
      {"login post, other port", true, "/index.asp", {{"Origin", "http://127.0.0.1:1"}}, 403},
      {"delete link from another site",
       false,
       "/index.asp?a=del&id=1",
       {{"Referer", "http://evil.example/"}},
       403},
      {"logout link from another site",
       false,
       "/index.asp?a=out",
       {{"Origin", "http://evil.example"}},
       403},
      {"workbench post from another site",
       true,
       "/field_dll.asp",
       {{"Origin", "http://evil.example"}},
       403},
      {"login post from the console", true, "/index.asp", {{"Origin", self}}, 200},
      {"login post without either header", true, "/index.asp", {}, 200},
      {"list link from another site",
       false,
       "/index.asp?page=2",
       {{"Referer", "http://evil.example/"}},
       200},
      {"chart from another site",
       false,
       "/tu_dll.asp?id_tu=1",
       {{"Origin", "http://evil.example"}},
       200},
  };
  // No case sends a cookie, so the 403s don't depend on being logged in. Among the GETs only
  // delete and logout are refused; the list and the chart change nothing and are served whatever
  // site links to them.
  for (const auto& c : cases) {
    auto r = c.post ? client.Post(c.target, c.headers, loginBody(kPassword), kForm)
                    : client.Get(c.target, c.headers);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what;
  }
}

TEST_F(ConsoleSafety, AGuesserBehindTheNamedProxyWaitsAndIsLogged) {
  testing::RunningHost server(inst.registry(), hostRoutes(), options({"127.0.0.1"}));
  auto client = server.client();
  auto post = [&](const std::string& typed, const std::string& client_address) {
    return client.Post("/index.asp", {{"X-Forwarded-For", "10.9.9.9, " + client_address}},
                       loginBody(typed), kForm);
  };
  // A success clears the count: four failures, a login, four failures, and it still logs in.
  for (int round = 0; round < 2; ++round) {
    // Four failures stay one below the limit. If the login in round 0 did not clear the count, the
    // first failure of round 1 would be the fifth and the correct password after it would be held.
    for (int i = 0; i < 4; ++i) post("wrong", "198.51.100.20");
    EXPECT_TRUE(holds(post(kPassword, "198.51.100.20"), kLogoutLink)) << round;
  }
  // A new address starts from zero, and its fifth failure reaches the limit. The correct password
  // that follows must get the login form, the same answer as a wrong one.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(holds(post("wrong", "198.51.100.21"), kLoginBox));
  EXPECT_TRUE(holds(post(kPassword, "198.51.100.21"), kLoginBox)) << "held: not even checked";
  // Same connection and same peer as the held client, with only the forwarded address changed, so
  // the count can't be kept by peer.
  EXPECT_TRUE(holds(post(kPassword, "198.51.100.22"), kLogoutLink)) << "another client is not";
  EXPECT_TRUE(server.logged({"console login failed from 198.51.100.21"}));
  EXPECT_FALSE(server.logged({"10.9.9.9"})) << "the client is the last address named";
}

TEST_F(ConsoleSafety, TheConsoleCannotBeFramedByOtherSites) {
  testing::RunningHost server(inst.registry(), hostRoutes(), options());
  auto client = server.client();
  for (const char* page : {"/index.asp", "/field_dll.asp"}) {
    auto r = client.Get(page);
    ASSERT_TRUE(r);
    // 'self' still lets the console's own pages frame one another; only pages of other origins are
    // kept out.
    EXPECT_EQ(r->get_header_value("Content-Security-Policy"), "frame-ancestors 'self'") << page;
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << page;
  }
  auto chart = client.Get("/tu_dll.asp?id_tu=1");
  ASSERT_TRUE(chart);
  EXPECT_FALSE(chart->has_header("Content-Security-Policy")) << "charts stay embeddable";
}

TEST_F(ConsoleSafety, TheCookieIsSecureBehindAnHttpsProxy) {
  testing::RunningHost server(inst.registry(), hostRoutes(), options({"127.0.0.1"}));
  auto client = server.client();
  auto https =
      client.Post("/index.asp", {{"X-Forwarded-Proto", "https"}}, loginBody(kPassword), kForm);
  ASSERT_TRUE(https);
  EXPECT_NE(https->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
  // A second host on the same installation gets the same header and differs only in naming no
  // proxy, so the missing attribute comes from that setting alone.
  testing::RunningHost direct(inst.registry(), hostRoutes(), options());
  auto plain = direct.client().Post("/index.asp", {{"X-Forwarded-Proto", "https"}},
                                    loginBody(kPassword), kForm);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->get_header_value("Set-Cookie").find("Secure"), std::string::npos)
      << "a peer that is no named proxy cannot claim HTTPS";
}

}  // namespace
}  // namespace orvo
