// The request figures on their own: which label a request counts under, and the exact text
// of the counts and latency histogram; and the answer cache's limits changed while it holds
// answers.
#include "platform/http/request_metrics.h"

#include <gtest/gtest.h>

#include "platform/http/answer_cache.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

TEST(RequestMetrics, LabelsAreTheSitesPathsNeverTheClientsText) {
  RequestMetrics metrics({"/tu_dll.asp", "/metrics"});
  struct Case {
    std::string target;
    bool read;
    size_t label;
  } cases[] = {
      {"/tu_dll.asp?id_tu=1&str1=x", true, 0},
      {"/TU_DLL.ASP", true, 0},  // routes match without regard to case
      {"/tu%5Fdll.asp", true, 0},
      {"/metrics", true, 1},
      {"/metrics/extra", true, 2},
      {"/anything-a-client-makes-up", true, 2},
      {"/tu_dll.asp", false, 3},  // refused before its head was read whole
  };
  for (const Case& c : cases) EXPECT_EQ(metrics.labelOf(c.target, c.read), c.label) << c.target;
}

TEST(RequestMetrics, WritesCountsAndCumulativeBucketsInSeconds) {
  if (!kMetricsCounted) GTEST_SKIP() << "counting is compiled out";
  RequestMetrics metrics({"/tu_dll.asp"});
  metrics.count(0, 200, 80us);          // the first bucket
  metrics.count(0, 200, 1000us);        // exactly on a bound: counted in it
  metrics.count(0, 500, 90s);           // beyond the last bound
  metrics.count(2, 400, std::nullopt);  // unread: counted, no latency
  metrics.count(1, 99, 1ms);            // a status outside 100-599 counts as 0
  std::string text;
  metrics.write(text);
  const std::string route = "orvo_graph_http_request_duration_seconds";
  auto bucket = [&](const std::string& label, const std::string& le, int n) {
    return route + "_bucket{route=\"" + label + "\",le=\"" + le + "\"} " + std::to_string(n) + "\n";
  };
  std::string expected =
      "# HELP orvo_graph_http_requests_total Requests answered, by route and status.\n"
      "# TYPE orvo_graph_http_requests_total counter\n"
      "orvo_graph_http_requests_total{route=\"/tu_dll.asp\",status=\"200\"} 2\n"
      "orvo_graph_http_requests_total{route=\"/tu_dll.asp\",status=\"500\"} 1\n"
      "orvo_graph_http_requests_total{route=\"files\",status=\"0\"} 1\n"
      "orvo_graph_http_requests_total{route=\"unread\",status=\"400\"} 1\n"
      "# HELP " +
      route +
      " Time from a request read whole to its answer handed to the "
      "connection, by route.\n"
      "# TYPE " +
      route + " histogram\n";
  const char* bounds[] = {"0.0001", "0.00025", "0.0005", "0.001", "0.0025", "0.005",
                          "0.01",   "0.025",   "0.05",   "0.1",   "0.25",   "0.5",
                          "1",      "2.5",     "5",      "10",    "30",     "60"};
  for (size_t i = 0; i < std::size(bounds); ++i) {
    expected += bucket("/tu_dll.asp", bounds[i], i < 3 ? 1 : 2);
  }
  expected += bucket("/tu_dll.asp", "+Inf", 3);
  expected += route + "_sum{route=\"/tu_dll.asp\"} 90.00108\n";
  expected += route + "_count{route=\"/tu_dll.asp\"} 3\n";
  for (size_t i = 0; i < std::size(bounds); ++i) {
    expected += bucket("files", bounds[i], i < 3 ? 0 : 1);
  }
  expected += bucket("files", "+Inf", 1);
  expected += route + "_sum{route=\"files\"} 0.001\n";
  expected += route + "_count{route=\"files\"} 1\n";
  EXPECT_EQ(text, expected);
}

TEST(RequestMetrics, LabelValuesAreEscaped) {
  EXPECT_EQ(metricLabelValue("a\"b\\c\nd"), "a\\\"b\\\\c\\nd");
}

TEST(AnswerCacheLimits, ChangeWhileAnswersAreKept) {
  AnswerCache::Clock::time_point now{};
  AnswerCache cache(
      10s, 1000, [] { return std::string("1"); }, [&] { return now; });
  for (const char* key : {"a", "b", "c"}) cache.keep(key, {"text/plain", std::string(99, 'x')});
  ASSERT_TRUE(cache.find("a"));  // now the most recently used
  ASSERT_EQ(cache.bytes(), 300u);

  cache.setLimits(10s, 250);  // smaller: the least recently used go at once
  EXPECT_LE(cache.bytes(), 250u);
  EXPECT_FALSE(cache.find("b"));
  EXPECT_TRUE(cache.find("a"));

  cache.setLimits(0s, 250);  // off: nothing found, nothing kept, nothing held
  EXPECT_FALSE(cache.active());
  EXPECT_EQ(cache.bytes(), 0u);
  cache.keep("d", {"text/plain", "d"});
  EXPECT_FALSE(cache.find("d"));

  cache.setLimits(5s, 250);  // on again, with the new lifetime
  cache.keep("e", {"text/plain", "e"});
  now += 4s;
  EXPECT_TRUE(cache.find("e"));
  now += 2s;
  EXPECT_FALSE(cache.find("e"));
}

}  // namespace
}  // namespace orvo
