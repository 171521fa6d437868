// The access line names the client: the peer, or behind a trusted proxy the address it
// forwards, which anyone may have written, so it is escaped and cut before it is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/http/access_log.h"
#include "tests/http/raw_client.h"
#include "tests/http/running_host.h"
#include "tests/http/test_pages.h"

namespace orvo {
namespace {

using testing::RawConnection;
using testing::RunningHost;

TEST(ForwardedClientLog, ForwardedTextIsEscapedAndCut) {
  const struct Case {
    std::string forwarded;
    std::string logged;
  } cases[] = {
      {"10.1.2.3", "10.1.2.3"},
      {"2001:db8::7", "2001:db8::7"},
      {"", "-"},
      {"<script>alert(1)</script>", "\\x3Cscript\\x3Ealert(1)\\x3C/script\\x3E"},
      {"a\"b&c\\d", "a\\x22b\\x26c\\x5Cd"},
      {"a b\tc\r\nd\x7F", "a\\x20b\\x09c\\x0D\\x0Ad\\x7F"},
      {"caf\xC3\xA9", "caf\\xC3\\xA9"},
      {std::string(300, 'a'), std::string(64, 'a') + "..."},
      {std::string(63, 'a') + "<<", std::string(63, 'a') + "\\x3C..."},
  };
  for (const Case& c : cases) EXPECT_EQ(clientForLog(c.forwarded), c.logged) << c.forwarded;
}

class ForwardedClientHostTest : public ::testing::Test {
 protected:
  ForwardedClientHostTest() {
    testing::registerHelloPages(registry);
    HttpHostOptions options;
    options.trustedProxies = {"127.0.0.1"};
    host = std::make_unique<RunningHost>(registry, testing::helloRoutes(), options);
  }
  // The access line of one request to /hello.asp from `source` naming `forwarded`.
  std::string accessLineOf(const char* source, const std::string& forwarded) {
    size_t before = host->log().size();
    RawConnection connection(host->host().port(), std::chrono::seconds(1), source);
    connection.send("GET /hello.asp?secret=1 HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + forwarded +
                    "\r\nConnection: close\r\n\r\n");
    connection.closedByServer();  // the access line is written once the answer is sent
    std::vector<std::string> lines = host->log();
    return lines.size() > before ? lines.back() : "";
  }

  Registry registry;
  std::unique_ptr<RunningHost> host;
};

TEST_F(ForwardedClientHostTest, TheLineNamesTheForwardedClientEscaped) {
  EXPECT_EQ(accessLineOf("127.0.0.1", "10.9.8.7, 10.1.2.3").substr(0, 30),
            "10.1.2.3 GET /hello.asp 200 14");
  std::string script = accessLineOf("127.0.0.1", "<script>alert(1)</script>");
  EXPECT_TRUE(script.starts_with("\\x3Cscript\\x3Ealert(1)\\x3C/script\\x3E GET /hello.asp 200 "))
      << script;
  std::string longer = accessLineOf("127.0.0.1", std::string(300, 'x'));
  EXPECT_TRUE(longer.starts_with(std::string(64, 'x') + "... GET /hello.asp 200 ")) << longer;
  EXPECT_LT(longer.size(), 120u);
  // The header of a peer that is no trusted proxy names nobody.
  EXPECT_TRUE(accessLineOf("127.0.0.5", "10.1.2.3").starts_with("127.0.0.5 GET /hello.asp 200 "));
}

}  // namespace
}  // namespace orvo
