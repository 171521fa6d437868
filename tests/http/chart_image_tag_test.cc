// The image addresses of a chart whose rows after the seventh get no fixed colour: one
// request always draws one picture, so a client holding it is answered 304, while the chart
// page keeps its random colours.
#include <gtest/gtest.h>

#include <string>

#include "app/demo.h"
#include "app/routes.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

// The demo's bar chart of twelve months.
const std::string kQuery = "?id_tu=1&time1=2026-01-01&time2=2026-12-01&str1=%BB%AA%B6%AB";

class ChartImageTagTest : public ::testing::Test {
 protected:
  ChartImageTagTest() {
    if (std::string problem = addDemo(inst.folder()); !problem.empty()) ADD_FAILURE() << problem;
    registerSiteObjects(registry, inst.folder());
    options.installationFolder = inst.folder();
  }

  testing::Installation inst;
  Registry registry;
  HttpHostOptions options;
};

TEST_F(ChartImageTagTest, AnImageAskedAgainIsTheSameBytesAndItsTagIsAnswered304) {
  testing::RunningHost server(registry, hostRoutes(), options);
  auto client = server.client();
  for (const std::string path : {"/chart.svg", "/chart.png"}) {
    SCOPED_TRACE(path);
    auto first = client.Get(path + kQuery);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    auto second = client.Get(path + kQuery);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, first->body);
    const std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(second->get_header_value("ETag"), tag);

    auto held = client.Get(path + kQuery, {{"If-None-Match", tag}});
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 304);
    EXPECT_TRUE(held->body.empty());
  }
}

TEST_F(ChartImageTagTest, TheChartPageStillDrawsRandomColoursAfterTheSeventhRow) {
  testing::RunningHost server(registry, hostRoutes(), options);
  auto client = server.client();
  auto first = client.Get("/tu_dll.asp" + kQuery);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200);
  ASSERT_NE(first->body.find("#ecffb7"), std::string::npos) << "row 7 is drawn";
  // Five rows of random colours: two pages alike would be a one in 10^30 chance.
  auto second = client.Get("/tu_dll.asp" + kQuery);
  ASSERT_TRUE(second);
  EXPECT_NE(second->body, first->body);
  EXPECT_NE(second->get_header_value("ETag"), first->get_header_value("ETag"));
}

}  // namespace
}  // namespace orvo
