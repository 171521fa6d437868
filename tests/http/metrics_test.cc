// /metrics of a real host: the page parses with prometheus_client's parser, its counters move
// by exactly the requests sent, its gauges show pages running and waiting, and only loopback
// clients and the named addresses may read it (behind a trusted proxy, the forwarded client).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/demo.h"
#include "app/routes.h"
#include "platform/http/metrics_page.h"
#include "tests/http/metrics_reader.h"
#include "tests/http/running_host.h"
#include "tests/http/test_pages.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using testing::MetricSamples;
using testing::sampleValue;

// The dates are fixed so that each request with this address is the same one: the render cache
// test below counts on its repeats being hits.
constexpr char kChart[] = "/tu_dll.asp?id_tu=3&time1=2026-01-01&time2=2026-12-31";

// Goes over HTTP, so each call is itself a request that the host counts under the route /metrics.
// When there is no answer or the parser refuses the page, the failure is recorded and an empty map
// comes back, in which sampleValue reads every sample as 0; the calling test runs on.
MetricSamples scrape(testing::RunningHost& host) {
  auto r = host.client().Get("/metrics");
  EXPECT_TRUE(r);
  if (!r) return {};
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
  std::optional<MetricSamples> samples = testing::parseMetrics(r->body);
  EXPECT_TRUE(samples) << r->body;
  return samples.value_or(MetricSamples{});
}

// Must spell the key as the parser script prints it, labels sorted by name, so route comes before
// status. A key that differs in any character finds nothing and reads as 0 instead of failing.
std::string requests(const std::string& route, int status) {
  return "orvo_graph_http_requests_total{route=\"" + route + "\",status=\"" +
         std::to_string(status) + "\"}";
}

// Fits the suffixes "sum" and "count", which carry the route label alone. Buckets also have an le
// label, sorted before route, so their keys are written out where they are used.
std::string durations(const std::string& route, const std::string& suffix) {
  return "orvo_graph_http_request_duration_seconds_" + suffix + "{route=\"" + route + "\"}";
}

class MetricsTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests below can
  // rely on both the parser and the demo charts.
  void SetUp() override {
    if (!testing::havePrometheusParser()) GTEST_SKIP() << "python3-prometheus-client is absent";
    ASSERT_EQ(addDemo(inst_.folder()), "");
  }
  HttpHostOptions siteOptions() const {
    HttpHostOptions options;
    options.installationFolder = inst_.folder();
    options.builtInFiles = builtInFiles(inst_.folder());
    return options;
  }
  // Outlives the hosts, which are locals of the test bodies and so are gone before the fixture's
  // folder is.
  testing::Installation inst_;
};

TEST_F(MetricsTest, CountersMoveByExactlyTheRequestsSent) {
  testing::RunningHost host(inst_.registry(), hostRoutes(), siteOptions());
  MetricSamples before = scrape(host);
  auto client = host.client();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(client.Get(kChart)->status, 200);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(client.Get("/tu_dll.asp?id_tu=abc")->status, 500);
  ASSERT_EQ(client.Get("/no/such/file")->status, 404);
  ASSERT_EQ(client.Get("/bg1.gif")->status, 200);
  auto login = client.Post("/index.asp", "pass=wrong", "application/x-www-form-urlencoded");
  ASSERT_EQ(login->status, 200);
  MetricSamples after = scrape(host);

  // The expected difference between the two scrapes. A row with 0 also passes when the sample is
  // absent from both pages, since an absent sample reads as 0.
  struct Moved {
    std::string sample;
    double by;
  } moved[] = {
      {requests("/tu_dll.asp", 200), 3},
      {requests("/tu_dll.asp", 500), 2},
      {requests("files", 404), 1},
      {requests("files", 200), 1},
      {requests("/index.asp", 200), 1},
      {requests("/metrics", 200), 1},  // the first scrape; the second counts once it is sent
      {durations("/tu_dll.asp", "count"), 5},
      {"orvo_graph_http_request_duration_seconds_bucket{le=\"+Inf\",route=\"/tu_dll.asp\"}", 5},
      {"orvo_graph_login_refusals_total{reason=\"wrong_password\"}", 1},
      {"orvo_graph_login_refusals_total{reason=\"throttled\"}", 0},
      {requests("/chart.png", 200), 0},
  };
  // Comparing differences cancels whatever was counted before the first scrape. The duration count
  // has no status label, so it takes in the 3 good and the 2 failed chart requests, 5 together.
  for (const Moved& m : moved) {
    EXPECT_EQ(sampleValue(after, m.sample) - sampleValue(before, m.sample), m.by) << m.sample;
  }
  EXPECT_GT(sampleValue(after, durations("/tu_dll.asp", "sum")), 0);
  // Buckets are cumulative: each holds at least what the one below it holds.
  double below = 0;
  // Bounds are kept in microseconds while the le label is in seconds: 2500 would become "0.0025"
  // through %g, which drops trailing zeros. A missing bucket reads as 0 and fails the comparison
  // once a lower one has counted something.
  for (uint64_t micros : RequestMetrics::kBucketMicros) {
    char le[32];
    std::snprintf(le, sizeof le, "%g", static_cast<double>(micros) / 1e6);
    double here = sampleValue(after, "orvo_graph_http_request_duration_seconds_bucket{le=\"" +
                                         std::string(le) + "\",route=\"/tu_dll.asp\"}");
    EXPECT_GE(here, below) << le;
    below = here;
  }
  // Now the highest finite bucket. It may hold fewer than 5, because a request slower than its
  // bound is counted only in +Inf, which was checked exactly above.
  EXPECT_LE(below, 5);
  // No idle session is kept for visitors who only looked; nothing is running now.
  EXPECT_EQ(sampleValue(after, "orvo_graph_pages_in_flight{}"), 0);
  EXPECT_EQ(sampleValue(after, "orvo_graph_pages_queued{}"), 0);
  EXPECT_EQ(sampleValue(after, "orvo_graph_odbc_connections{state=\"busy\"}"), 0);
}

TEST_F(MetricsTest, RenderCacheCountsHitsMissesAndBytesAndFollowsNewLimits) {
  HttpHostOptions options = siteOptions();
  options.cacheLifetime = std::chrono::seconds(0);  // off until the limits change
  testing::RunningHost host(inst_.registry(), hostRoutes(), options);
  auto client = host.client();
  ASSERT_EQ(client.Get(kChart)->status, 200);
  MetricSamples off = scrape(host);
  // With a lifetime of 0 a request is not even counted as a miss, so the counts further down start
  // from zero.
  EXPECT_EQ(sampleValue(off, "orvo_graph_render_cache_misses_total{}"), 0);
  EXPECT_EQ(sampleValue(off, "orvo_graph_render_cache_bytes{}"), 0);

  // The limits change on the running host, without a restart. 60 seconds is long enough that the
  // entry does not expire between the requests that follow.
  host.host().setCacheLimits(std::chrono::seconds(60), 1 << 20);
  // This request is the one miss and fills the cache; the two after it are the hits and must
  // return the very same bytes.
  auto first = client.Get(kChart);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(client.Get(kChart)->body, first->body);
  MetricSamples on = scrape(host);
  EXPECT_EQ(sampleValue(on, "orvo_graph_render_cache_misses_total{}"), 1);
  EXPECT_EQ(sampleValue(on, "orvo_graph_render_cache_hits_total{}"), 2);
  // At least the body's size, not exactly it, which leaves room for whatever else an entry is
  // charged for.
  EXPECT_GE(sampleValue(on, "orvo_graph_render_cache_bytes{}"), first->body.size());

  // Turning the cache off must also release what it holds, so the gauge falls to 0, while the hit
  // counter keeps its 2.
  host.host().setCacheLimits(std::chrono::seconds(0), 1 << 20);
  ASSERT_EQ(client.Get(kChart)->status, 200);
  MetricSamples offAgain = scrape(host);
  EXPECT_EQ(sampleValue(offAgain, "orvo_graph_render_cache_bytes{}"), 0);
  EXPECT_EQ(sampleValue(offAgain, "orvo_graph_render_cache_hits_total{}"), 2);
}

TEST_F(MetricsTest, GaugesShowPagesRunningAndWaiting) {
  Registry registry;
  testing::registerHelloPages(registry);
  HttpHostOptions options;
  // One worker for three visitors makes the expected figures certain: one page runs and two wait.
  options.threads = 1;
  testing::RunningHost host(registry, testing::helloRoutes(), options);
  // The pages wait at the gate until the figures have shown one running while two wait, so
  // that a slow machine cannot let the moment pass unseen.
  testing::HoldGate::instance().close();
  std::vector<std::thread> visitors;
  visitors.reserve(3);
  for (int i = 0; i < 3; ++i) {
    visitors.emplace_back([&host] { host.client().Get("/hold.asp"); });
  }
  bool seen = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!seen && std::chrono::steady_clock::now() < giveUp) {
    MetricSamples now = scrape(host);
    // Both figures must come from the same scrape. The scrape is answered while the only worker is
    // held, and does not count itself as a page.
    seen = sampleValue(now, "orvo_graph_pages_in_flight{}") == 1 &&
           sampleValue(now, "orvo_graph_pages_queued{}") == 2;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The gate opens whether or not the figures were seen, since the visitors would otherwise never
  // finish and join would hang. For the same reason the result is checked only after the threads
  // are joined.
  testing::HoldGate::instance().open();
  for (std::thread& visitor : visitors) visitor.join();
  EXPECT_TRUE(seen);
  MetricSamples done = scrape(host);
  EXPECT_EQ(sampleValue(done, "orvo_graph_pages_in_flight{}"), 0);
  EXPECT_EQ(sampleValue(done, "orvo_graph_pages_queued{}"), 0);
  EXPECT_EQ(sampleValue(done, requests("/hold.asp", 200)), 3);
}

TEST(MetricsAccessTest, OnlyLoopbackAndNamedClientsReadTheFigures) {
  Registry registry;
  testing::registerHelloPages(registry);
  struct Case {
    std::vector<std::string> trustedProxies;
    std::vector<std::string> metricsClients;
    std::string forwardedFor;  // "" sends no X-Forwarded-For
    int status;
  } cases[] = {
      {{}, {}, "", 200},
      {{}, {}, "203.0.113.9", 200},  // no trusted proxy: the header is anyone's text
      {{"127.0.0.1"}, {}, "203.0.113.9", 403},
      {{"127.0.0.1"}, {}, "127.0.0.1.evil", 403},
      {{"127.0.0.1"}, {}, "198.51.100.1, 127.0.0.1", 200},
      {{"127.0.0.1"}, {"203.0.113.9"}, "203.0.113.9", 200},
      {{"127.0.0.1"}, {"203.0.113.9"}, "203.0.113.10", 403},
  };
  for (const Case& c : cases) {
    HttpHostOptions options;
    options.trustedProxies = c.trustedProxies;
    options.metricsClients = c.metricsClients;
    testing::RunningHost host(registry, testing::helloRoutes(), options);
    httplib::Headers headers;
    if (!c.forwardedFor.empty()) headers.emplace("X-Forwarded-For", c.forwardedFor);
    auto r = host.client().Get("/metrics", headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.forwardedFor;
    if (c.status == 403) {
      // A refusal must not carry any of the figures in its text.
      EXPECT_EQ(r->body.find("orvo_graph"), std::string::npos);
    }
  }
  // Switched off, the address answers 404 even to a loopback client, as if it did not exist, and
  // not 403.
  HttpHostOptions off;
  off.metrics = false;
  testing::RunningHost host(registry, testing::helloRoutes(), off);
  EXPECT_EQ(host.client().Get("/metrics")->status, 404);
}

// Calls the check directly, because a client on this machine cannot connect from most of these
// addresses. All of 127.x.x.x is loopback, also when written as an IPv4-mapped IPv6 address, but
// text that merely starts like one is not.
TEST(MetricsAccessTest, LoopbackIsReadFromTheAddressNotItsPrefix) {
  struct Case {
    std::string client;
    bool allowed;
  } cases[] = {
      {"127.0.0.1", true},        {"127.200.1.9", true},        {"::1", true},
      {"::ffff:127.0.0.1", true}, {"127.0.0.1.evil", false},    {"127", false},
      {"10.0.0.1", false},        {"::ffff:10.0.0.1", false},   {"", false},
      {"192.0.2.7", true},  // named below
      {"::ffff:192.0.2.7", true}, {"::ffff:192.0.2.70", false}, {"192.0.2.70", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mayReadMetrics(c.client, {"192.0.2.7"}), c.allowed) << c.client;
  }
}

}  // namespace
}  // namespace orvo
