// The answer cache: lifetime, generation and size bound on its own, and through the HTTP host
// for chart pages and images: the same bytes served again within the lifetime, not after
// the chart store changes, never to the logged-in administrator.
#include "platform/http/answer_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

#include "app/demo.h"
#include "app/routes.h"
#include "app/serve_command.h"
#include "platform/dispatch.h"
#include "component/settings.h"
#include "platform/text.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

// The cache asks for time and generation through the two lambdas, which read the locals here, so
// the test moves either one by plain assignment and never sleeps.
TEST(AnswerCache, KeepsAnswersForTheirLifetimeWithinItsBytes) {
  AnswerCache::Clock::time_point now{};
  std::string generation = "1";
  AnswerCache cache(
      10s, 100, [&] { return generation; }, [&] { return now; });
  cache.keep("a", {"text/plain", std::string(40, 'a')});
  cache.keep("b", {"text/plain", std::string(40, 'b')});
  // These finds count as uses. They make "a" more recent than "b", though "b" was kept later. Two
  // bodies of 40 bytes fit in 100, a third would bring them to 120, so "b" has to go.
  ASSERT_TRUE(cache.find("a"));
  EXPECT_EQ(cache.find("a")->body, std::string(40, 'a'));
  cache.keep("c", {"text/plain", std::string(40, 'c')});  // over 100 bytes: b was used least
  EXPECT_FALSE(cache.find("b"));
  EXPECT_TRUE(cache.find("a") && cache.find("c"));
  EXPECT_LE(cache.bytes(), 100u);
  cache.keep("huge", {"text/plain", std::string(200, 'h')});
  EXPECT_FALSE(cache.find("huge")) << "larger than the whole cache";

  // Exactly the lifetime, not a moment more: an answer aged 10s is already too old.
  now += 10s;
  EXPECT_FALSE(cache.find("a")) << "past its lifetime";
  // Kept at the moved clock, so "d" is still fresh and only the new generation can explain the
  // miss.
  cache.keep("d", {"x", "d"});
  generation = "2";
  EXPECT_FALSE(cache.find("d")) << "made under another generation";
}

class CachedCharts : public ::testing::Test {
 protected:
  CachedCharts() {
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // setup throws and the test body does not run.
    if (std::string problem = addDemo(inst.folder()); !problem.empty())
      throw std::runtime_error(problem);
    registerSiteObjects(registry, inst.folder());
  }
  HttpHostOptions options() {
    HttpHostOptions o;
    o.installationFolder = inst.folder();
    o.bindingSessionKeys = bindingSessionKeys();
    o.cacheLifetime = 60s;
    o.cacheBytes = 1 << 20;
    // The generation is the store file's modification time and size, as
    // "seconds.nanoseconds:size". A write to the store changes this text, and answers kept under
    // the old one are no longer given. The path is copied into the lambda, which the host calls
    // later.
    o.cacheGeneration = [store = inst.storePath()] {
      struct stat st {};
      ::stat(store.c_str(), &st);
      return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
             std::to_string(st.st_size);
    };
    o.cacheBypass = [](const Session& s) { return isLoggedIn(s); };
    return o;
  }
  // Declared before the registry, so it exists first and is destroyed last: the registered objects
  // work on its folder.
  testing::Installation inst;
  Registry registry;  // the chart component and the chart images
};

// The data source changes behind the chart: a kept answer still shows the old values.
void changeTheSales(const testing::Installation& inst) {
  // This writes to demo.db and not to the store file, so the generation stays the same. A page
  // drawn anew would differ from the kept one, which lets the tests tell the two apart.
  inst.exec("UPDATE 销售 SET 销售额 = 销售额 + 1000", "demo.db");
}

TEST_F(CachedCharts, AChartIsServedAgainUntilTheStoreChanges) {
  testing::RunningHost server(registry, hostRoutes(), options());
  auto client = server.client();
  const std::string chart = "/tu_dll.asp?id_tu=2&time1=2026-01-01&time2=2026-12-31";
  auto first = client.Get(chart);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  changeTheSales(inst);
  auto kept = client.Get(chart);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->body, first->body) << "served from the cache";
  EXPECT_EQ(kept->get_header_value("ETag"), first->get_header_value("ETag"));
  auto notModified = client.Get(chart, {{"If-None-Match", first->get_header_value("ETag")}});
  ASSERT_TRUE(notModified);
  EXPECT_EQ(notModified->status, 304);

  // Without a database name the statement goes to the chart store, whose file then has a new time
  // or size. The title is looked for after conversion because the page is sent in GBK.
  inst.exec("UPDATE 图表 SET 标题 = '新标题' WHERE id = 2");
  auto edited = client.Get(chart);
  ASSERT_TRUE(edited);
  EXPECT_NE(edited->body, first->body) << "the edited chart is drawn again";
  EXPECT_NE(gbkToUtf8(edited->body).find("新标题"), std::string::npos);
}

// A page that holds its worker until the test opens the gate.
class GatePage : public Object {
 public:
  // The promise is held by reference and must outlive the page; the gate is a shared future, so
  // each page object holds its own copy.
  explicit GatePage(std::promise<void>& entered, std::shared_future<void> gate)
      : entered_(entered), gate_(std::move(gate)) {}
  std::span<const MethodInfo> methods() const override {
    // Static because the returned span only points at the table, which has to live on after the
    // call.
    static const std::vector<MethodInfo> table = {
        bindMethod<GatePage>("Wait", {}, [](GatePage& p, std::vector<Variant>&) {
          // A promise can be set only once, so a test may request this page a single time.
          p.entered_.set_value();
          p.gate_.wait();
        }),
    };
    return table;
  }

 private:
  std::promise<void>& entered_;
  std::shared_future<void> gate_;
};

TEST_F(CachedCharts, AKeptChartIsGivenWhileEveryPageWorkerIsBusy) {
  std::promise<void> entered, open;
  std::shared_future<void> gate = open.get_future().share();
  registry.add("Test.Gate", [&] { return std::make_shared<GatePage>(entered, gate); });
  std::vector<Route> routes = hostRoutes();
  routes.push_back({"/gate.asp", "Test.Gate", "Wait", {}});
  HttpHostOptions o = options();
  // With one worker, a single request to the gate page occupies them all.
  o.threads = 1;
  testing::RunningHost server(registry, routes, o);
  const std::string chart = "/tu_dll.asp?id_tu=2&time1=2026-01-01&time2=2026-12-31";
  // Fills the cache while the worker is still free; the later request depends on this answer being
  // kept.
  auto first = server.client().Get(chart);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200);

  auto held = std::async(std::launch::async, [&] { return server.client().Get("/gate.asp"); });
  entered.get_future().wait();  // the only worker is taken
  auto kept = std::async(std::launch::async, [&] { return server.client().Get(chart); });
  // A bounded wait, since the kept chart would never arrive if it needed the worker that the gate
  // holds.
  bool answered = kept.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // The gate opens before the assertion. Were it still shut when a failed ASSERT returned, the
  // destructors of the async futures would wait forever for the held request.
  open.set_value();
  ASSERT_TRUE(answered) << "the kept chart waited for a page worker";
  auto again = kept.get();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, first->body);
  EXPECT_EQ(again->get_header_value("ETag"), first->get_header_value("ETag"));
  EXPECT_EQ(again->get_header_value("Set-Cookie"), "") << "a visitor without a session gets none";
  EXPECT_TRUE(held.get());
}

TEST_F(CachedCharts, TheAdministratorIsNeverServedFromTheCache) {
  testing::RunningHost server(registry, hostRoutes(), options());
  auto client = server.client();
  auto login =
      client.Post("/index.asp", "pass=" + inst.password(), "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  httplib::Headers cookie = {{"Cookie", "ORVOSESSID=" + testing::sessionIdOf(login)}};
  const std::string chart = "/tu_dll.asp?id_tu=2&time1=2026-01-01&time2=2026-12-31";
  // The visitor's page goes into the cache before the sales change, so an administrator served
  // from the cache would see the old values.
  auto visitor = client.Get(chart);
  changeTheSales(inst);
  auto admin = client.Get(chart, cookie);
  ASSERT_TRUE(visitor && admin);
  EXPECT_NE(gbkToUtf8(admin->body).find("预览,引用方法"), std::string::npos);
  // The administrator's page has its own links ahead of the chart's "<html". They are cut off, as
  // they alone would make the two pages differ.
  std::string drawn = gbkToUtf8(admin->body).substr(gbkToUtf8(admin->body).find("<html"));
  EXPECT_NE(drawn, gbkToUtf8(visitor->body)) << "drawn anew, with the new values";
  auto visitorAgain = client.Get(chart);
  ASSERT_TRUE(visitorAgain);
  EXPECT_EQ(visitorAgain->body, visitor->body) << "the administrator's page was not kept";
}

TEST_F(CachedCharts, ImagesAnswerWithTheirTypeAndStatus) {
  testing::RunningHost server(registry, hostRoutes(), options());
  auto client = server.client();
  const std::string query = "?id_tu=3&time1=2026-01-01&time2=2026-12-31";
  auto png = client.Get("/chart.png" + query);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  // The first eight bytes of every PNG file, so the body is an image and not an error text under
  // an image type.
  EXPECT_EQ(png->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto svg = client.Get("/chart.svg" + query);
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->get_header_value("Content-Type"), "image/svg+xml; charset=utf-8");
  EXPECT_TRUE(svg->body.starts_with("<?xml")) << "sent as it is, not converted to GBK";
  // No chart has this id, which gives 404. Below, a chart that exists but gets an unreadable date
  // gives 422, with a plain text answer in place of the CSV.
  auto missing = client.Get("/chart.svg?id_tu=999&time1=2026-01-01&time2=2026-12-31");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  auto failing = client.Get("/chart.csv?id_tu=1&time1=nodate&time2=2026-12-31");
  ASSERT_TRUE(failing);
  EXPECT_EQ(failing->status, 422);
  EXPECT_TRUE(failing->get_header_value("Content-Type").starts_with("text/plain"));
}

}  // namespace
}  // namespace orvo
