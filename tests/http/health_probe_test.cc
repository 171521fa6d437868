// GET /healthz through the real HTTP host: 200 "ok" while the store answers, 503 with the
// reason while it does not, and neither a session nor an access line for the probe.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/routes.h"
#include "store/chart_store.h"
#include "store/store_health.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

TEST(HealthProbe, AnswersForTheStoreWithoutSessionOrLogLine) {
  testing::Installation inst;
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  const std::string store = storeConnectionString(inst.storePath());
  options.health = [&] { return checkStore(store); };
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  auto client = server.client();

  auto ok = client.Get("/healthz");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "ok\n");
  EXPECT_FALSE(ok->has_header("Set-Cookie"));
  EXPECT_EQ(ok->get_header_value("Cache-Control"), "no-store");

  std::filesystem::rename(inst.storePath(), inst.storePath() + ".away");
  auto down = client.Get("/healthz");
  ASSERT_TRUE(down);
  EXPECT_EQ(down->status, 503);
  EXPECT_NE(down->body.find("the store did not answer"), std::string::npos) << down->body;

  auto page = client.Get("/index.asp");  // any other request is logged as before
  ASSERT_TRUE(page);
  // The line is written once the answer is sent.
  for (int i = 0; i < 200 && !server.logged({"/index.asp"}); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(server.logged({"/index.asp"}));
  EXPECT_FALSE(server.logged({"/healthz"}));
}

TEST(HealthProbe, IsAnOrdinaryPathWhenNoCheckIsSet) {
  testing::Installation inst;
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  auto answer = server.client().Get("/healthz");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
}

}  // namespace
}  // namespace orvo
