// The answer cache keeps an answer only under the generation it was made under: a chart drawn
// while its store changed may show the store before the change, and must not be served as
// the answer of the store after it.
#include <gtest/gtest.h>

#include <string>

#include "platform/http/answer_cache.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

TEST(AnswerCacheGeneration, AnAnswerMadeWhileTheGenerationMovedIsNotKept) {
  std::string generation = "store version 1";
  AnswerCache cache(60s, 1000, [&] { return generation; });

  std::string madeUnder;
  EXPECT_FALSE(cache.find("chart", &madeUnder));
  EXPECT_EQ(madeUnder, "store version 1");
  generation = "store version 2";  // an edit lands while the page is drawn
  cache.keep("chart", {"text/html", "the chart before the edit"}, madeUnder);
  EXPECT_FALSE(cache.find("chart")) << "an answer of the old store was kept for the new one";

  EXPECT_FALSE(cache.find("chart", &madeUnder));
  cache.keep("chart", {"text/html", "the chart after the edit"}, madeUnder);
  ASSERT_TRUE(cache.find("chart"));
  EXPECT_EQ(cache.find("chart")->body, "the chart after the edit");
}

}  // namespace
}  // namespace orvo
