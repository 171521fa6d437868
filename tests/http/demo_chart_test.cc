// A demo chart through the real component and the real HTTP host: sent as GBK, and the same
// markup after GBK decoding as the in-memory host writes for the same chart.
#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/routes.h"
#include "platform/text.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

TEST(DemoChartOverHttp, IsSentAsGbkWithItsMarkupIntact) {
  testing::Installation inst;
  ASSERT_EQ(addDemo(inst.folder()), "");
  // The pie of brand shares: six rows, all with fixed colours, Chinese labels and title.
  const std::string query = "id_tu=3&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=0&int2=0";

  Page page(inst.registry(),
            std::make_shared<PageRequest>(KeyValues{{"id_tu", "3"},
                                                   {"time1", "2026-01-01"},
                                                   {"time2", "2026-12-31"},
                                                   {"str1", ""},
                                                   {"str2", ""},
                                                   {"int1", "0"},
                                                   {"int2", "0"}}),
            std::make_shared<PageSession>(), std::make_shared<PageApplication>());
  PageResult expected = page.run(*findRoute("/tu_dll.asp"));
  ASSERT_FALSE(expected.error);
  ASSERT_NE(expected.body.find("品牌市场份额（%）"), std::string::npos);
  ASSERT_NE(expected.body.find("远航"), std::string::npos);

  HttpHostOptions options;
  options.installationFolder = inst.folder();
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  auto r = server.client().Get("/tu_dll.asp?" + query);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=GBK");
  EXPECT_EQ(r->body, utf8ToGbk(expected.body));
  EXPECT_EQ(gbkToUtf8(r->body), expected.body);
}

}  // namespace
}  // namespace orvo
