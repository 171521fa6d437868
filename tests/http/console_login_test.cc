// The console's login round trip through the real HTTP host: the login form for a new
// visitor, a login post that the session remembers, and a logout that ends it.
#include <gtest/gtest.h>

#include "app/routes.h"
#include "platform/text.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

// Both markers are UTF-8 text while the pages arrive as GBK, so they match only after holds() has
// decoded the body. The password box stands for "not logged in" and the logout link for "logged
// in".
constexpr std::string_view kLoginBox = "<input name=pass type=password";
constexpr std::string_view kLogoutLink = "<a href=index.asp?a=out>退出</a>";

// Takes the raw GBK body and converts it before searching; a search in the undecoded bytes would
// miss the Chinese text of kLogoutLink.
bool holds(const std::string& gbkBody, std::string_view text) {
  return gbkToUtf8(gbkBody).find(text) != std::string::npos;
}

TEST(ConsoleOverHttp, LoginIsKeptInTheSessionUntilLogout) {
  testing::Installation inst;
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  auto client = server.client();

  auto first = client.Get("/index.asp");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_TRUE(holds(first->body, kLoginBox));

  // This post carries no cookie, so the failed attempt shares no session with the login that
  // follows.
  auto wrong = client.Post("/index.asp", "pass=nope&Submit=" + std::string("%B5%C7%C2%BD"),
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(wrong);
  EXPECT_TRUE(holds(wrong->body, kLoginBox));

  auto login =
      client.Post("/index.asp", "pass=" + inst.password(), "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  EXPECT_TRUE(holds(login->body, kLogoutLink));
  std::string session = testing::sessionIdOf(login);
  ASSERT_FALSE(session.empty());

  // The client keeps no cookies between requests. Without this header the next request would count
  // as a new visitor and get the login form.
  httplib::Headers cookie = {{"Cookie", "ORVOSESSID=" + session}};
  auto list = client.Get("/index.asp", cookie);
  ASSERT_TRUE(list);
  EXPECT_TRUE(holds(list->body, kLogoutLink)) << "the session holds the login";
  EXPECT_FALSE(holds(list->body, kLoginBox));

  auto logout = client.Get("/index.asp?a=out", cookie);
  ASSERT_TRUE(logout);
  EXPECT_TRUE(holds(logout->body, kLoginBox));
  // The same cookie is sent once more, because the form in the logout's own answer does not yet
  // prove that the session lost its login.
  auto after = client.Get("/index.asp", cookie);
  ASSERT_TRUE(after);
  EXPECT_TRUE(holds(after->body, kLoginBox));
}

}  // namespace
}  // namespace orvo
