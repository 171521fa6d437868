// Entity tags of chart pages: an answer carries the tag of its bytes, a request naming it gets
// 304 without them, and pages of the console carry none.
#include "platform/http/entity_tag.h"

#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/routes.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

TEST(EntityTag, IfNoneMatchListsAreRead) {
  const std::string tag = entityTag("chart bytes");
  EXPECT_NE(tag, entityTag("chart bytez"));
  EXPECT_EQ(tag, entityTag("chart bytes"));
  EXPECT_TRUE(tag.starts_with('"') && tag.ends_with('"')) << tag;
  for (const std::string& header :
       {tag, std::string("*"), "\"x\", " + tag, "W/" + tag, " " + tag + " ,\"y\""}) {
    EXPECT_TRUE(matchesIfNoneMatch(header, tag)) << header;
  }
  for (const std::string& header :
       {std::string(), std::string("\"x\""), tag.substr(1), std::string(",")}) {
    EXPECT_FALSE(matchesIfNoneMatch(header, tag)) << header;
  }
}

TEST(EntityTag, AChartPageHeldByTheClientIsAnswered304) {
  testing::Installation inst;
  ASSERT_EQ(addDemo(inst.folder()), "");
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  auto client = server.client();
  // The pie of brand shares has fixed colours, so its page is the same bytes every time.
  const std::string chart = "/tu_dll.asp?id_tu=3&time1=2026-01-01&time2=2026-12-31";
  auto first = client.Get(chart);
  ASSERT_TRUE(first);
  std::string tag = first->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(tag, entityTag(first->body));

  auto again = client.Get(chart, {{"If-None-Match", tag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  auto other = client.Get(chart, {{"If-None-Match", "\"something else\""}});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  EXPECT_EQ(other->body, first->body);

  auto console = client.Get("/index.asp");
  ASSERT_TRUE(console);
  EXPECT_FALSE(console->has_header("ETag")) << "the console is never cached";
}

}  // namespace
}  // namespace orvo
