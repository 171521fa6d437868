// Three `serve` processes on one store on PostgreSQL, behind Debian's nginx with the
// documented configuration: an edit through nginx is seen on every host, saves of two hosts
// at once never collide, a host killed under load costs no request, the login brake holds
// across hosts, and the health probe follows the store server.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "app/commands.h"
#include "app/settings_file.h"
#include "platform/text.h"
#include "tests/fleet/fleet_parts.h"
#include "tests/support/test_servers.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;
using testing::awaitStatus;
using testing::getFrom;

// Given to init for each host, so one password logs in on all of them.
constexpr char kPassword[] = "Fleet-Pw7";
// documentedNginxBlock swaps the ports 8081, 8082 and 8083 of docs/fleet.md for those of the
// hosts, so the document has to name as many hosts as stand here.
constexpr int kHosts = 3;

// An urlencoded form of UTF-8 pairs, sent in the pages' charset GBK.
std::string formOf(const std::vector<std::pair<std::string, std::string>>& fields) {
  // Values are escaped byte by byte after the conversion: "a b" becomes a%20b, and a Chinese
  // character becomes two escapes. Keys are copied unescaped, so they must be plain ASCII names.
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += '&';
    body += key + '=';
    // The bytes are taken as unsigned because GBK bytes lie above 127. As negative values they
    // would be invalid for isalnum and would print as more than two hex digits.
    for (unsigned char c : utf8ToGbk(value)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      body += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
  }
  return body;
}

// Without an id this is the form of a new chart. With one it is the form of an edit, which needs
// the id among its posted fields.
std::string chartForm(const std::string& title, const std::string& id = "") {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"biaoti", title},
      {"sjk", "provider=sqlite; data source=$path_ky$demo.db"},
      {"SQL", "select 品牌, 份额 from 市场份额 order by 份额 desc"},
      {"left", "10"},
      {"top", "10"},
      {"height", "300"},
      {"high", "300"},
      {"kind", "3"},
      {"time_ky1", ""},
      {"time_ky2", ""},
      {"str_ky1", ""},
      {"str_ky2", ""},
      {"int_ky1", "0"},
      {"int_ky2", "0"}};
  if (!id.empty()) fields.emplace_back("id", id);
  return formOf(fields);
}

// The value of cookie `name` among the answer's Set-Cookie headers ("" for none).
std::string cookieOf(const httplib::Result& r, const std::string& name) {
  if (!r) return "";
  // One answer can set several cookies, each in a header of its own, so all of them are searched.
  for (size_t i = 0; i < r->get_header_value_count("Set-Cookie"); ++i) {
    std::string header = r->get_header_value("Set-Cookie", i);
    // For "ORVOSESSID=abc; path=/" the name has 10 characters and the semicolon is at 14, so 14 -
    // 10 - 1 = 3 characters are taken from position 11. Without a semicolon the count becomes huge
    // and substr stops at the end of the header.
    if (header.starts_with(name + "="))
      return header.substr(name.size() + 1, header.find(';') - name.size() - 1);
  }
  return "";
}

// A missing answer or another status counts as not holding the text. The body is converted first,
// so callers pass UTF-8.
bool holds(const httplib::Result& r, const std::string& text) {
  return r && r->status == 200 && gbkToUtf8(r->body).find(text) != std::string::npos;
}

// A browser of the console: its cookies, the pages it posts.
class ConsoleUser {
 public:
  // The extra headers go out with every request of this user, which lets a test name a client
  // address for all of them.
  explicit ConsoleUser(int port, httplib::Headers extra = {})
      : client_("127.0.0.1", port), extra_(std::move(extra)) {
    client_.set_read_timeout(10s);
  }
  httplib::Result get(const std::string& path) { return remember(client_.Get(path, headers())); }
  httplib::Result post(const std::string& path, const std::string& form) {
    return remember(client_.Post(path, headers(), form, "application/x-www-form-urlencoded"));
  }
  bool logIn(const std::string& password) {
    get("/index.asp");
    // The logout link is in the toolbar of the logged-in page and not in the login form, so
    // finding it proves the login. The request before it picks up the cookies that the post then
    // sends.
    return holds(post("/index.asp", formOf({{"pass", password}})), "index.asp?a=out");
  }

 private:
  // All cookies go into one Cookie header, joined by "; ". With none stored yet the header is left
  // out.
  httplib::Headers headers() const {
    httplib::Headers h = extra_;
    std::string cookie;
    for (const auto& [name, value] : cookies_)
      cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
    if (!cookie.empty()) h.emplace("Cookie", cookie);
    return h;
  }
  // A cookie changes only when an answer brings a new non-empty value, so a session id renewed at
  // login replaces the old one and answers without cookies keep it. A failed request passes
  // through unchanged.
  httplib::Result remember(httplib::Result r) {
    for (const char* name : {"orvo_route", "ORVOSESSID"}) {
      if (std::string value = cookieOf(r, name); !value.empty()) cookies_[name] = value;
    }
    return r;
  }
  httplib::Client client_;
  httplib::Headers extra_;
  std::map<std::string, std::string> cookies_;
};

// The database, the hosts and nginx are started once and shared by the suite, because starting
// them is slow. Charts saved by one test therefore stay for the later ones, and a test that stops
// a server must bring it back. When set-up fails, whyNot_ holds the reason and every test is
// skipped.
class Fleet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string whyNot;
    // The suite owns the released pointer until TearDownTestSuite deletes it. Null means that no
    // server could be started, with the reason in whyNot.
    postgres_ = testing::PostgresServer::start(whyNot).release();
    if (!postgres_) {
      whyNot_ = "PostgreSQL tests skipped: " + whyNot;
      return;
    }
    dirs_ = new testing::TempDir();
    store_ = postgres_->connectionString();
    for (int i = 0; i < kHosts; ++i) {
      const std::string folder = dirs_->file("host" + std::to_string(i));
      // Every host gets a folder of its own, but all are initialised on the same store.
      testing::CommandResult made = testing::runCommand(
          initCommand, {folder, "--store", store_, "--demo", "--password", kPassword});
      if (made.code != 0) {
        whyNot_ = "init failed: " + made.err;
        return;
      }
      const std::string ini = folder + "/system.ini";
      // Pages may stay cached for a minute. An edit seen within the 1500 ms of the first test thus
      // can't be explained by a cache entry running out.
      replaceFile(ini, withSettingValue(testing::readFile(ini), "cache_seconds", "60"));
      // The host is stored before it is started, so the teardown also covers one that never became
      // healthy.
      hosts_.push_back(std::make_unique<testing::ServeProcess>(
          folder, std::vector<std::string>{"--threads", "4"},
          dirs_->file("serve" + std::to_string(i) + ".log")));
      if (!hosts_.back()->start()) {
        whyNot_ = "serve did not start: " +
                  testing::readFile(dirs_->file("serve" + std::to_string(i) + ".log"));
        return;
      }
    }
    std::vector<int> ports;
    ports.reserve(hosts_.size());
    for (const auto& host : hosts_) ports.push_back(host->port());
    // nginx comes last because its configuration needs the hosts' ports and its constructor waits
    // until a request gets through.
    nginx_ = new testing::NginxProcess(ports);
    whyNot_ = nginx_->whyNot();
  }
  static void TearDownTestSuite() {
    // Taken down against the order of use: nginx before its hosts, the hosts before their
    // database, and the folder with their files and logs last. After a failed set-up some pointers
    // are still null, which delete accepts.
    delete nginx_;
    hosts_.clear();
    delete postgres_;
    delete dirs_;
  }
  void SetUp() override {
    if (!whyNot_.empty()) GTEST_SKIP() << whyNot_;
  }

  static int nginxPort() { return nginx_->port(); }
  static std::string sql(const std::string& statement) {
    // The newlines at the end are dropped so that results compare directly with literals such as
    // "100|100".
    std::string out = postgres_->sql(statement);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The id of the chart titled `title` ("" for none).
  static std::string idOf(const std::string& title) {
    // max() returns one row even when nothing matches, and its NULL prints as empty text. Of
    // several charts with one title the newest id is taken. The title goes into the statement as
    // it is, so it must hold no quote.
    return sql("select max(id) from 图表 where 标题 = '" + title + "'");
  }

  static inline testing::PostgresServer* postgres_ = nullptr;
  static inline testing::TempDir* dirs_ = nullptr;
  static inline std::string store_;
  static inline std::vector<std::unique_ptr<testing::ServeProcess>> hosts_;
  static inline testing::NginxProcess* nginx_ = nullptr;
  static inline std::string whyNot_;
};

TEST_F(Fleet, AnEditThroughTheBalancerIsSeenOnEveryHostWithinASecond) {
  ConsoleUser admin(nginxPort());
  ASSERT_TRUE(admin.logIn(kPassword));
  // A true result only says that an answer came. Whether the chart was saved is settled by looking
  // up its id.
  ASSERT_TRUE(admin.post("/index.asp?a=add", chartForm("fleet-before")));
  const std::string id = idOf("fleet-before");
  ASSERT_FALSE(id.empty());
  const std::string page = "/tu_dll.asp?id_tu=" + id;
  // The hosts are asked directly, not through nginx, so that each one has the old page cached
  // before the edit.
  for (const auto& host : hosts_) {
    EXPECT_TRUE(holds(getFrom(host->port(), page), "fleet-before"));  // now in its cache
  }

  ASSERT_TRUE(admin.post("/index.asp?a=edit", chartForm("fleet-after", id)));
  ASSERT_EQ(idOf("fleet-after"), id);
  // The clock starts once for all hosts, so they share the 1500 ms. A host whose turn comes after
  // that is not asked and fails.
  const auto edited = std::chrono::steady_clock::now();
  for (const auto& host : hosts_) {
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() - edited < 1500ms) {
      seen = holds(getFrom(host->port(), page), "fleet-after");
      if (!seen) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(seen) << "host on port " << host->port();
  }
}

TEST_F(Fleet, TwoHostsSavingAtOnceGiveEveryRowItsOwnId) {
  std::vector<std::thread> savers;
  savers.reserve(2);
  std::atomic<int> failures{0};
  for (int h = 0; h < 2; ++h) {
    savers.emplace_back([&, h] {
      ConsoleUser admin(hosts_[h]->port());
      // A failed login counts as fifty failures, one for each save this thread can't make.
      if (!admin.logIn(kPassword)) return void(failures += 50);
      for (int i = 0; i < 50; ++i) {
        if (!admin.post("/index.asp?a=add",
                        chartForm("bulk-" + std::to_string(h) + "-" + std::to_string(i)))) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& saver : savers) saver.join();
  EXPECT_EQ(failures, 0);
  // Two hosts with fifty saves each give 100 rows. A smaller first number means a lost save, a
  // smaller second one an id used twice.
  EXPECT_EQ(sql("select count(*), count(distinct id) from 图表 where 标题 like 'bulk-%'"),
            "100|100");
}

TEST_F(Fleet, TheLoginBrakeCountsFailuresOfEveryHost) {
  // The test stands in for the balancer: hosts trust 127.0.0.1 to name the client.
  const httplib::Headers guesser = {{"X-Forwarded-For", "192.0.2.50"}};
  // The five failures fall on hosts 0, 1, 2, 0, 1, at most two on each. No host reaches five by
  // its own count, so only a shared count can brake the guesser.
  for (int i = 0; i < 5; ++i) {
    ConsoleUser attempt(hosts_[static_cast<size_t>(i % kHosts)]->port(), guesser);
    EXPECT_FALSE(attempt.logIn("wrong-" + std::to_string(i)));
  }
  // The right password is refused everywhere, even on host 2, which saw a single failure.
  for (const auto& host : hosts_) {
    ConsoleUser braked(host->port(), guesser);
    EXPECT_FALSE(braked.logIn(kPassword)) << "port " << host->port() << " did not brake";
  }
  // Another client address gets in with the same password, so the refusals above come from the
  // brake and not from the password.
  ConsoleUser other(hosts_[0]->port(), {{"X-Forwarded-For", "192.0.2.51"}});
  EXPECT_TRUE(other.logIn(kPassword));
}

TEST_F(Fleet, AHostKilledUnderLoadCostsNoRequest) {
  ConsoleUser admin(nginxPort());
  ASSERT_TRUE(admin.logIn(kPassword));
  ASSERT_TRUE(admin.post("/index.asp?a=add", chartForm("fleet-load")));
  const std::string id = idOf("fleet-load");
  std::atomic<int> done{0}, failed{0};
  std::vector<std::thread> clients;
  clients.reserve(4);
  // Four clients send 75 requests each, 300 in all. The numbers c * 1000 + i can't overlap because
  // i stays below 1000.
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", nginxPort());
      client.set_read_timeout(10s);
      for (int i = 0; i < 75; ++i) {
        // A new str1 each time: every page is drawn, none comes from a cache.
        auto r = client.Get("/tu_dll.asp?id_tu=" + id + "&str1=" + std::to_string(c * 1000 + i));
        if (!holds(r, "fleet-load")) ++failed;
        ++done;
      }
    });
  }
  while (done < 60) std::this_thread::sleep_for(1ms);
  // The kill comes after at least 60 answers, with SIGKILL, so the host can't finish what it has
  // begun. A client asks only once per page, so any request lost with the host would be counted in
  // failed.
  hosts_[1]->kill();
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(failed, 0);
  // A ServeProcess keeps its port over a restart, so the nginx configuration still fits and later
  // tests have three hosts again.
  EXPECT_TRUE(hosts_[1]->start()) << "the host comes back on its port";
}

TEST_F(Fleet, TheHealthProbeFollowsTheStoreAndPagesRecoverWithoutARestart) {
  const std::string id = idOf("fleet-after").empty() ? "1" : idOf("fleet-after");
  for (const auto& host : hosts_) {
    httplib::Result ok = getFrom(host->port(), "/healthz");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "ok\n");
    EXPECT_FALSE(ok->has_header("Set-Cookie")) << "a probe makes no session";
  }
  // Host 0 has logged since the suite began, so this needs an earlier test that asked it for a
  // chart page.
  const std::string log = testing::readFile(dirs_->file("serve0.log"));
  EXPECT_NE(log.find("GET /tu_dll.asp"), std::string::npos) << "pages are logged";
  EXPECT_EQ(log.find("/healthz"), std::string::npos) << "probes are not";
  ASSERT_EQ(postgres_->stopServer(), "");
  for (const auto& host : hosts_) {
    // The hosts keep running and answering while the store is down; just the status changes to
    // 503, with a body that names the store.
    EXPECT_TRUE(awaitStatus(host->port(), "/healthz", 503, 5s)) << "port " << host->port();
    httplib::Result down = getFrom(host->port(), "/healthz");
    ASSERT_TRUE(down);
    EXPECT_NE(down->body.find("store"), std::string::npos) << down->body;
  }
  ASSERT_EQ(postgres_->startServer(), "");
  for (const auto& host : hosts_) EXPECT_TRUE(awaitStatus(host->port(), "/healthz", 200, 10s));
  bool drawn = false;
  // Up to 100 tries with pauses of 50 ms allow about five seconds for pages to come back through
  // nginx.
  for (int i = 0; i < 100 && !drawn; ++i) {
    // This str1 was not used before, so the page has to be drawn from the restarted store and
    // can't come from a cache.
    drawn =
        holds(getFrom(nginxPort(), "/tu_dll.asp?id_tu=" + id + "&str1=after-restart"), "fleet-");
    if (!drawn) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace orvo
