// The HTTP page host against a real server on 127.0.0.1: pages and their charset, query and
// form decoding, sessions and their serialisation, the built-in image, static files and
// their safety, limits, page errors, logging and stop.
#include "platform/http/http_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

#include "assets/assets.h"
#include "platform/error.h"
#include "platform/text.h"
#include "tests/http/raw_client.h"
#include "tests/http/running_host.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using testing::RunningHost;
using testing::sessionIdOf;
using testing::TempDir;
using Clock = std::chrono::steady_clock;

struct Interval {
  Clock::time_point start, end;
};

// What the test pages record: the times of every Slow page.
struct PageLog {
  // Pages run on the host's threads, so the list needs the lock. The counter is atomic so that a
  // test can poll it while a page is still running.
  std::mutex mutex;
  std::vector<Interval> slowPages;
  std::atomic<int> slowStarted = 0;
};

// A page object with one method per behaviour under test.
class TestPage : public Object {
 public:
  // The page keeps only a reference, so the log must outlive the page objects; the fixture owns it
  // for that reason.
  explicit TestPage(PageLog& log) : log_(log) {}

  std::span<const MethodInfo> methods() const override {
    using Args = std::vector<Variant>;
    // The table is built once and shared by all page objects. Its functions therefore take the
    // page as an argument and capture nothing; a captured page would be the wrong one for the next
    // request.
    static const std::vector<MethodInfo> table = {
        bindMethod<TestPage>("OnStartPage", {{"ctx", ParamType::Variant, true}},
                             [](TestPage& p, Args& a) {
                               // The context is held from OnStartPage until OnEndPage. The helpers
                               // below use it without a check, so they work only between these two
                               // calls; an argument of another kind would leave the pointer null.
                               p.context_ =
                                   std::dynamic_pointer_cast<ScriptingContext>(a[0].object());
                             }),
        bindMethod<TestPage>("OnEndPage", {}, [](TestPage& p, Args&) { p.context_.reset(); }),
        bindMethod<TestPage>(
            "Markup", {},
            [](TestPage& p, Args&) { p.write("<title>图表管理系统</title>\xF0\x9F\x98\x80"); }),
        bindMethod<TestPage>("Echo", {{"a", ParamType::Text, true}},
                             [](TestPage& p, Args& a) { p.echo(a[0].str()); }),
        bindMethod<TestPage>("Count", {}, [](TestPage& p, Args&) { p.count(); }),
        bindMethod<TestPage>("Slow", {}, [](TestPage& p, Args&) { p.slow(); }),
        bindMethod<TestPage>("Fail", {},
                             [](TestPage& p, Args&) {
                               // The text is written before the error is raised so that a test can
                               // tell whether output made up to that point survives.
                               p.write("before");
                               raise(errc::kTypeMismatch);
                             }),
        bindMethod<TestPage>("Vars", {}, [](TestPage& p, Args&) { p.vars(); }),
    };
    return table;
  }

 private:
  // The value of a comes in as a bound argument, while q, f and big are read from the request
  // directly, so one answer shows both ways. Only the length of big is written, which keeps the
  // answer short for a field of 100 KiB.
  void echo(const std::string& a) {
    write("a=" + a + ";q=" + request().queryString("q") + ";f=" + request().form("f") +
          ";n=" + std::to_string(request().form("big").size()));
  }
  void count() {
    // A session without a count gives an empty value, so its first visit writes 1. Reading and
    // writing are two separate steps, and two pages of one session running together could both
    // write the same number.
    Variant n = context_->session()->get("n");
    int next = n.isEmpty() ? 1 : static_cast<int>(n.lng()) + 1;
    context_->session()->set("n", Variant(static_cast<int32_t>(next)));
    write(std::to_string(next));
  }
  void slow() {
    Interval interval{Clock::now(), {}};
    // Counting comes before the sleep, so a test that sees the counter rise knows the page is
    // still at work.
    ++log_.slowStarted;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The end is taken before the lock, so waiting for another page's entry does not lengthen the
    // interval.
    interval.end = Clock::now();
    std::lock_guard lock(log_.mutex);
    log_.slowPages.push_back(interval);
    write("slept");
  }
  // The answer holds one line per variable in this order, and the test compares it as a whole, so
  // a change to the list must be made there too.
  void vars() {
    for (const char* name :
         {"HTTP_USER_AGENT", "REMOTE_ADDR", "REQUEST_METHOD", "URL", "PATH_INFO", "QUERY_STRING",
          "SERVER_NAME", "SERVER_PORT", "HTTP_HOST", "HTTP_REFERER"}) {
      write(std::string(name) + "=" + request().serverVariables(name) + "\n");
    }
  }
  // The reference is valid only while the context is held, which means inside a page method.
  Request& request() { return *context_->request(); }
  void write(const std::string& text) { context_->response()->write(text); }

  PageLog& log_;
  std::shared_ptr<ScriptingContext> context_;
};

// A route gives the path, the registered page name, the method and the names of the request values
// passed to it. Only Echo takes one, so "a" is listed there. The start page reuses Markup because
// its content does not matter to the tests.
std::vector<Route> testRoutes() {
  return {
      {"/markup.asp", "Test.Page", "Markup", {}}, {"/echo.asp", "Test.Page", "Echo", {"a"}},
      {"/count.asp", "Test.Page", "Count", {}},   {"/slow.asp", "Test.Page", "Slow", {}},
      {"/fail.asp", "Test.Page", "Fail", {}},     {"/vars.asp", "Test.Page", "Vars", {}},
      {"/index.asp", "Test.Page", "Markup", {}},
  };
}

// This repeats the text written by Markup and must change together with it.
constexpr std::string_view kMarkup = "<title>图表管理系统</title>\xF0\x9F\x98\x80";

class HttpHostTest : public ::testing::Test {
 protected:
  HttpHostTest() {
    // Each call makes a new page object, so pages share only the log and what the host keeps in
    // the session. The function captures the fixture, which has to outlive the hosts using this
    // registry.
    registry.add("Test.Page", [this] { return std::make_shared<TestPage>(pageLog); });
  }
  // A host of the test routes with "/index.asp" as its start page and one built-in image.
  std::unique_ptr<RunningHost> start(HttpHostOptions options = {}) {
    // Only empty options are filled in, so a test can bring its own. It also means that a host
    // without a start page cannot be made here; the test for that builds its RunningHost directly.
    if (options.startPage.empty()) options.startPage = "/index.asp";
    if (options.builtInFiles.empty()) {
      options.builtInFiles = {{"/bg1.gif", "image/gif", [] { return std::string(assets::kBg1Gif); }}};
    }
    return std::make_unique<RunningHost>(registry, testRoutes(), std::move(options));
  }

  PageLog pageLog;
  Registry registry;
};

// --- pages and charsets ---

TEST_F(HttpHostTest, GbkPageIsSentAsGbkWithItsCharsetAndNoStore) {
  auto server = start();
  auto r = server->client().Get("/markup.asp");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=GBK");
  EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
  // 图 is CD BC in GBK; the emoji, which GBK lacks, travels as a character reference.
  EXPECT_NE(r->body.find("<title>\xCD\xBC"), std::string::npos);
  // The emoji is U+1F600, which is 128512 in decimal, so no character is lost although the charset
  // cannot hold it.
  EXPECT_EQ(gbkToUtf8(r->body), "<title>图表管理系统</title>&#128512;");
}

TEST_F(HttpHostTest, GbkQueryAndFormValuesReachThePageDecodedAndApart) {
  auto server = start();
  // a=图 and q=表 x in the query; f=中文 and another a in the form; all percent-encoded GBK.
  auto r = server->client().Post("/echo.asp?a=%CD%BC&q=%B1%ED+x", "f=%D6%D0%CE%C4&a=form",
                                 "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  // The name a is sent twice, and the query's value wins over the one in the form. The plus sign
  // in q arrives as a blank, and f is found only in the form.
  EXPECT_EQ(gbkToUtf8(r->body), "a=图;q=表 x;f=中文;n=0") << "Request(key) reads the query first";
}

TEST_F(HttpHostTest, FormsOfOtherTypesRunThePageWithAnEmptyForm) {
  auto server = start();
  // Both kinds of body hold a field f with a value, yet f must stay empty, since only URL-encoded
  // forms are read. The query is still decoded, as the value of a shows.
  httplib::MultipartFormDataItems parts = {{"f", "value", "", ""}, {"file", "data", "a.txt", ""}};
  auto multipart = server->client().Post("/echo.asp?a=%CD%BC", parts);
  ASSERT_TRUE(multipart);
  EXPECT_EQ(multipart->status, 200);
  EXPECT_EQ(gbkToUtf8(multipart->body), "a=图;q=;f=;n=0");
  auto plain = server->client().Post("/echo.asp", "f=x", "text/plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->body, "a=;q=;f=;n=0");
}

TEST_F(HttpHostTest, FormFieldOfAHundredKilobytesIsReceivedWhole) {
  auto server = start();
  // The field is 100 x 1024 = 102400 bytes long, more than is likely to arrive in one read, and
  // the length echoed at the end shows that nothing was cut off.
  auto r = server->client().Post("/echo.asp", "big=" + std::string(size_t{100} * 1024, 'x'),
                                 "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "a=;q=;f=;n=102400");
}

TEST_F(HttpHostTest, Utf8CharsetSendsUtf8AndRepairsInvalidBytes) {
  HttpHostOptions options;
  options.charset = PageCharset::kUtf8;
  auto server = start(options);
  auto page = server->client().Get("/markup.asp");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->body, kMarkup);

  // The byte FF never occurs in UTF-8, so it must reach the page as U+FFFD, written EF BF BD,
  // while the "ok" after it stays.
  auto echo = server->client().Post("/echo.asp?a=%E5%9B%BE&q=%FFok", "f=%E4%B8%AD%E6%96%87",
                                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->body, "a=图;q=\xEF\xBF\xBDok;f=中文;n=0");
}

TEST_F(HttpHostTest, ServerVariablesDescribeTheRequest) {
  auto server = start();
  httplib::Headers headers = {{"User-Agent", "probe/1.0"}, {"Referer", "http://ref.example/"}};
  auto r = server->client().Get("/vars.asp?x=%41&y=2", headers);
  ASSERT_TRUE(r);
  std::string port = std::to_string(server->host().port());
  // QUERY_STRING keeps the text as it was sent, with %41 still escaped, while URL and PATH_INFO
  // leave the query out. HTTP_HOST includes the port and SERVER_NAME does not.
  EXPECT_EQ(r->body,
            "HTTP_USER_AGENT=probe/1.0\nREMOTE_ADDR=127.0.0.1\nREQUEST_METHOD=GET\n"
            "URL=/vars.asp\nPATH_INFO=/vars.asp\nQUERY_STRING=x=%41&y=2\n"
            "SERVER_NAME=127.0.0.1\nSERVER_PORT=" +
                port + "\nHTTP_HOST=127.0.0.1:" + port + "\nHTTP_REFERER=http://ref.example/\n");
}

// --- sessions ---

TEST_F(HttpHostTest, SessionCookieIsKeptAcrossRequestsAndScriptsCannotReadIt) {
  auto server = start();
  auto first = server->client().Get("/count.asp");
  ASSERT_TRUE(first);
  std::string cookie = first->get_header_value("Set-Cookie");
  std::string id = sessionIdOf(first);
  ASSERT_EQ(id.size(), 32u) << cookie;
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos);
  EXPECT_NE(cookie.find("; Path=/"), std::string::npos);
  EXPECT_EQ(first->body, "1");

  auto second = server->client().Get("/count.asp", {{"Cookie", "other=1; ORVOSESSID=" + id}});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "2");
  EXPECT_FALSE(second->has_header("Set-Cookie")) << "a live session keeps its cookie";
}

TEST_F(HttpHostTest, AnotherVisitorOrAnUnknownIdGetsANewSession) {
  auto server = start();
  auto first = server->client().Get("/count.asp");
  ASSERT_TRUE(first);
  auto stranger = server->client().Get("/count.asp");
  ASSERT_TRUE(stranger);
  EXPECT_EQ(stranger->body, "1");
  EXPECT_NE(sessionIdOf(stranger), sessionIdOf(first));

  // The invented id has the right length and alphabet, so only the host's own list of sessions can
  // tell it apart. Adopting it would let someone choose another visitor's id in advance.
  std::string forged(32, 'a');
  auto guessed = server->client().Get("/count.asp", {{"Cookie", "ORVOSESSID=" + forged}});
  ASSERT_TRUE(guessed);
  EXPECT_EQ(guessed->body, "1");
  EXPECT_NE(sessionIdOf(guessed), forged) << "an id the host never gave out is not adopted";
  EXPECT_EQ(sessionIdOf(guessed).size(), 32u);
}

// Two intervals overlap when each starts before the other ends. The comparison is strict, so 0 to
// 200 ms and 200 to 400 ms count as one after the other.
bool overlap(const Interval& a, const Interval& b) { return a.start < b.end && b.start < a.end; }

TEST_F(HttpHostTest, PagesOfOneSessionRunOneAtATimeWhileSessionsRunInParallel) {
  auto server = start();
  // The counting page writes to its session, so the answer brings a cookie whose id can then be
  // sent with the slow pages.
  auto newSession = [&] {
    auto r = server->client().Get("/count.asp");
    return httplib::Headers{{"Cookie", "ORVOSESSID=" + sessionIdOf(r)}};
  };
  auto slowPair = [&](const httplib::Headers& first, const httplib::Headers& second) {
    // No lock is needed here, because the previous pair has been waited for and no slow page is
    // running.
    pageLog.slowPages.clear();
    // Both requests start on threads of their own with separate clients, so any waiting between
    // them comes from the host and not from a shared connection.
    auto a =
        std::async(std::launch::async, [&] { return server->client().Get("/slow.asp", first); });
    auto b =
        std::async(std::launch::async, [&] { return server->client().Get("/slow.asp", second); });
    EXPECT_EQ(a.get()->body, "slept");
    EXPECT_EQ(b.get()->body, "slept");
    std::lock_guard lock(pageLog.mutex);
    EXPECT_EQ(pageLog.slowPages.size(), 2u);
    // The entry is made before a page writes its text, so both are there once both answers have
    // arrived. Should one be missing, at() throws instead of reading past the end.
    return overlap(pageLog.slowPages.at(0), pageLog.slowPages.at(1));
  };
  httplib::Headers one = newSession(), other = newSession();
  // The same helper is used with one session twice and then with two sessions. The first result
  // alone would also hold for a host that runs all pages one by one; the second rules that out.
  EXPECT_FALSE(slowPair(one, one)) << "two pages of one session ran at the same time";
  EXPECT_TRUE(slowPair(one, other)) << "pages of two sessions waited for each other";
}

// --- routes, the header image, static files ---

TEST_F(HttpHostTest, RootRedirectsToTheStartPage) {
  auto server = start();
  auto r = server->client().Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "/index.asp");
}

TEST_F(HttpHostTest, WithoutAStartPageTheRootIsAPathLikeAnyOther) {
  // The host is built with default options here, because start() would fill in a start page and an
  // image.
  RunningHost server(registry, testRoutes());
  for (const char* path : {"/", "/bg1.gif"}) {
    auto r = server.client().Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << path << ": the host knows no page or file of its own";
  }
}

TEST_F(HttpHostTest, HeaderImageIsBuiltIn) {
  auto server = start();
  // The file is registered as "/bg1.gif", so the different case in this request checks that
  // built-in paths are matched without regard to case.
  auto r = server->client().Get("/BG1.gif");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "image/gif");
  EXPECT_EQ(r->body, assets::kBg1Gif);
  EXPECT_FALSE(r->has_header("Set-Cookie")) << "only pages open sessions";
}

TEST(HeaderImageTest, IsAWholeGif89aOfEightByThirtyTwo) {
  std::string_view gif = assets::kBg1Gif;
  ASSERT_GT(gif.size(), 13u + 96u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  // GIF stores width and height as two bytes each, the low byte first, so 8 is stored as 08 00.
  // The casts matter because char may be signed, and a byte from 0x80 up would otherwise set the
  // high bits as well.
  EXPECT_EQ(static_cast<unsigned char>(gif[6]) | static_cast<unsigned char>(gif[7]) << 8, 8);
  EXPECT_EQ(static_cast<unsigned char>(gif[8]) | static_cast<unsigned char>(gif[9]) << 8, 32);
  EXPECT_EQ(gif.back(), ';') << "the trailer";
}

TEST_F(HttpHostTest, WithoutWebRootAnythingElseIsNotFound) {
  auto server = start();
  for (const char* path : {"/hello.txt", "/index.html", "/orvo.mdb"}) {
    auto r = server->client().Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << path;
  }
  auto post = server->client().Post("/hello.txt", "x=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  // A post to a path that is no page answers 405, unlike a GET of the same path, which answers
  // 404.
  EXPECT_EQ(post->status, 405);
}

class StaticFilesTest : public HttpHostTest {
 protected:
  // The installation folder lies inside the web root on purpose, so staying under the root is not
  // enough to be served. Of the four links, two lead out of the root, one leads to the
  // installation by another name, and one stays among the files that may be served.
  StaticFilesTest() {
    namespace fs = std::filesystem;
    fs::create_directories(web.file("css"));
    fs::create_directories(web.file("inst"));
    web.write("hello.txt", "hello");
    web.write("css/site.css", "body{}");
    web.write("inst/orvo.mdb", "store");
    // The words "secret" and "store" in these files are markers, which the tests look for in
    // answers that must not contain them.
    web.write("inst/system.ini", "System_pass=secret");
    outside.write("secret.txt", "secret");
    fs::create_symlink(outside.file("secret.txt"), web.file("out.txt"));
    fs::create_symlink(outside.path(), web.file("outdir"));
    fs::create_symlink(web.file("inst"), web.file("instlink"));
    fs::create_symlink(web.file("hello.txt"), web.file("inside.txt"));
  }
  std::unique_ptr<RunningHost> startWithWebRoot() {
    HttpHostOptions options;
    options.webRoot = web.path();
    // The host learns the folder only from this option; it has to be the same one that was filled
    // above, or its files would count as ordinary ones.
    options.installationFolder = web.file("inst");
    return start(options);
  }

  TempDir web, outside;
};

TEST_F(StaticFilesTest, FilesUnderTheWebRootAreServedWithTheirType) {
  auto server = startWithWebRoot();
  // The third path has a "." step and a doubled slash, yet it names the same file as the second,
  // so a path is put in order before the file is looked up.
  struct Case {
    std::string path, body, type;
  } cases[] = {
      {"/hello.txt", "hello", "text/plain"},
      {"/css/site.css", "body{}", "text/css"},
      {"/./css//site.css", "body{}", "text/css"},
      {"/inside.txt", "hello", "text/plain"},  // a link that stays inside
  };
  for (const Case& c : cases) {
    auto r = server->client().Get(c.path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->body, c.body) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.path;
  }
}

TEST_F(StaticFilesTest, NoPathLeavesTheWebRootOrReachesTheInstallation) {
  auto server = startWithWebRoot();
  // The folder's bare name is enough to reach it through "..", as long as both temporary folders
  // have the same parent.
  std::string outsideName = std::filesystem::path(outside.path()).filename().string();
  // The list mixes plain and escaped steps upwards, absolute paths, links, the installation's
  // files by both names, a zero byte in the middle of a name, and folders. All must give the same
  // 404, so the answer does not tell whether a target exists.
  std::vector<std::string> paths = {
      "/../" + outsideName + "/secret.txt",
      "/css/../../" + outsideName + "/secret.txt",
      "/%2e%2e/" + outsideName + "/secret.txt",
      "/%2E%2E%2F" + outsideName + "%2Fsecret.txt",
      "/css/..",
      "/" + outside.file("secret.txt"),  // an absolute path after the leading "/"
      "/%2F" + outside.file("secret.txt").substr(1),
      "/out.txt",            // a link to a file outside
      "/outdir/secret.txt",  // a link to a folder outside
      "/inst/orvo.mdb",
      "/inst/system.ini",
      "/instlink/system.ini",
      "/hello.txt%00.gif",
      "/css",
  };
  for (const std::string& path : paths) {
    auto r = server->client().Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    // The body is searched as well as the status, since a 404 that still carried the file's text
    // would be just as wrong.
    EXPECT_EQ(r->body.find("secret"), std::string::npos) << path;
    EXPECT_EQ(r->body.find("store"), std::string::npos) << path;
  }
}

// --- limits and errors ---

TEST_F(HttpHostTest, OversizedBodyAndUrlAreRefused) {
  auto server = start();
  // 2 << 20 is 2097152 bytes, or 2 MiB, which must lie above the default body limit.
  auto body = server->client().Post("/echo.asp", std::string(2 << 20, 'x'),
                                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->status, 413);
  auto url = server->client().Get("/echo.asp?a=" + std::string(size_t{9} * 1024, 'x'));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->status, 414);
  // With 7 x 1024 = 7168 characters in the value the request still passes, while 9 x 1024 = 9216
  // is refused, so the default limit lies between the two.
  auto fine = server->client().Get("/echo.asp?a=" + std::string(size_t{7} * 1024, 'x'));
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->status, 200);
}

TEST_F(HttpHostTest, UrlLimitIsAnOption) {
  HttpHostOptions options;
  options.urlLimit = 100;
  auto server = start(options);
  // The value alone has 100 characters and the path and name before it add 12, so the target of
  // 112 is over the limit of 100. The default limit would let it pass.
  auto r = server->client().Get("/echo.asp?a=" + std::string(100, 'x'));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 414);
}

TEST_F(HttpHostTest, ErrorInAPageGives500WithItsOutputAndIsLogged) {
  auto server = start();
  auto r = server->client().Get("/fail.asp?token=hidden");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=GBK");
  std::string body = gbkToUtf8(r->body);
  // A search from the end limited to position 0 succeeds only if the body starts with this text,
  // so the page's own output must come before the error message.
  EXPECT_EQ(body.rfind("before", 0), 0u) << body;
  // The last four hex digits, 000d, are 13 in decimal, the same error number that the log line
  // below must contain.
  EXPECT_NE(body.find("800a000d"), std::string::npos) << body;
  EXPECT_NE(body.find("类型不匹配"), std::string::npos) << body;
  server->stop();  // every log line is written
  EXPECT_TRUE(server->logged({"/fail.asp", "13", "类型不匹配"}));
  EXPECT_TRUE(server->logged({"GET /fail.asp 500"}));
}

TEST_F(HttpHostTest, EveryRequestHasOneAccessLine) {
  auto server = start();
  auto page = server->client().Get("/markup.asp?secret=1");
  ASSERT_TRUE(page);
  ASSERT_TRUE(server->client().Get("/missing"));
  ASSERT_TRUE(server->client().Get("/x?a=" + std::string(size_t{9} * 1024, 'x')));
  // Stopping first matters because the lines are counted next; a line still to be written would
  // make the count too low.
  server->stop();
  // Lines are written once the answer is sent, so their order may differ from the requests'.
  ASSERT_EQ(server->log().size(), 3u);
  // The blank after the size makes the whole number count. Without it an expected size of 12 would
  // also match a line that says 123.
  std::string pageLine = "127.0.0.1 GET /markup.asp 200 " + std::to_string(page->body.size()) + " ";
  EXPECT_TRUE(server->logged({pageLine, "ms"}));
  EXPECT_TRUE(server->logged({"GET /missing 404 "}));
  EXPECT_TRUE(server->logged({" 414 "}));
  for (const std::string& line : server->log()) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << "query strings stay out of the log";
  }
}

// --- stop ---

TEST_F(HttpHostTest, StopLetsTheRunningPageFinish) {
  auto server = start();
  auto slow = std::async(std::launch::async, [&] { return server->client().Get("/slow.asp"); });
  // This polls for at most 500 x 10 ms = 5 s, so a request that never arrives ends in a failed
  // check and not in an endless wait.
  for (int i = 0; i < 500 && pageLog.slowStarted == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The stop is only meaningful once the page runs. If it came earlier, the request could be
  // turned away and the test would fail for the wrong reason.
  ASSERT_EQ(pageLog.slowStarted, 1);
  server->stop();
  auto r = slow.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "slept");
  // After the stop the result is empty, which means no connection was made, rather than an answer
  // with an error status.
  EXPECT_FALSE(server->client().Get("/markup.asp")) << "no longer listening";
}

TEST_F(HttpHostTest, StopBeforeServeIsNotLost) {
  HttpHost host(registry, testRoutes(), {.listen = "127.0.0.1:0", .log = [](std::string_view) {}});
  ASSERT_EQ(host.bind(), "");
  // The stop comes after bind() but before serve(). The host has to remember it, because serve()
  // would otherwise start waiting for a signal that has already passed.
  host.stop();
  auto served = std::async(std::launch::async, [&] { host.serve(); });
  // Five seconds is only an upper bound for the failing case; serve() is expected to return at
  // once.
  EXPECT_EQ(served.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  HttpHost stopped(registry, testRoutes(), {.listen = "127.0.0.1:0"});
  // A stop can come even before bind(), and then bind() must report an error and not open a port
  // that nobody will serve.
  stopped.stop();
  EXPECT_NE(stopped.bind(), "");
}

TEST_F(HttpHostTest, BindReportsAPortInUse) {
  auto server = start();
  HttpHostOptions options;
  // The first host is still listening on this port and has to stay alive until the second has
  // tried, or the port would be free again.
  options.listen = "127.0.0.1:" + std::to_string(server->host().port());
  HttpHost second(registry, testRoutes(), options);
  // bind() reports failure as text and success as an empty string, so the message has to be
  // checked and not an exception.
  EXPECT_NE(second.bind().find("cannot listen on 127.0.0.1:"), std::string::npos);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// Browsers accept brotli, which the library would apply at its slowest quality: pages go out
// gzip-compressed instead, or not compressed when gzip is not accepted.
TEST_F(HttpHostTest, PagesAreCompressedWithGzipOnly) {
  auto server = start();
  auto client = server->client();
  // With decompression off, the client shows the answer as it was sent, so the encoding can be
  // read from the header.
  client.set_decompress(false);
  const struct {
    const char* accepted;
    const char* encoding;
  } cases[] = {{"gzip, deflate, br", "gzip"}, {"br", ""}, {"", ""}};
  for (const auto& c : cases) {
    httplib::Headers headers;
    // An empty text means that the test adds no header at all, which is not the same as sending an
    // empty one.
    if (*c.accepted) headers.emplace("Accept-Encoding", c.accepted);
    auto r = client.Get("/markup.asp", headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding) << c.accepted;
  }
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

using testing::rawExchange;

// Malformed requests of every kind get an answer or a closed connection, never a crash, and
// the server goes on serving.
TEST_F(HttpHostTest, MalformedRequestsLeaveTheServerServing) {
  auto server = start();
  const int port = server->host().port();
  // The fixed requests cover an empty one, a bare method, broken escapes, steps above the root,
  // lengths that are negative or too big for an integer, a bad chunk size, a cut multipart body,
  // and an overlong cookie and header name.
  std::vector<std::string> requests = {
      "\r\n\r\n",
      "GET\r\n\r\n",
      "GET /echo.asp?a=%ZZ%%%\xFF HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET /../../etc/passwd HTTP/1.1\r\n\r\n",
      "POST /echo.asp HTTP/1.1\r\nContent-Length: -5\r\n\r\nabc",
      "POST /echo.asp HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\nabc",
      "POST /echo.asp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one request written on two lines
      "POST /echo.asp HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=x\r\n"
      "Content-Length: 11\r\n\r\n--x\r\nbroken",
      "GET / HTTP/1.1\r\nCookie: ORVOSESSID=" + std::string(5000, 'f') + "\r\n\r\n",
      "GET /echo.asp HTTP/1.1\r\n" + std::string(20000, 'h') + ": v\r\n\r\n",
  };
  // The fixed seed brings the same requests in the next run, so a failure can be repeated.
  std::mt19937 random(20261222);
  // The characters come from a real request line, with line ends and two bytes beyond ASCII, so
  // the random texts look a little like requests and get further into the parser than pure noise
  // would.
  const std::string alphabet = "GET POST/echo.asp?a=%2&;\r\n: HTTP/1.1\x80\xFF";
  std::uniform_int_distribution<size_t> length(0, 200), pick(0, alphabet.size() - 1);
  for (int i = 0; i < 100; ++i) {
    std::string request(length(random), '\0');
    for (char& c : request) c = alphabet[pick(random)];
    // The blank line at the end closes the head, so the host can decide at once and need not wait
    // for more lines.
    requests.push_back(request + "\r\n\r\n");
  }
  int answered = 0;
  for (const std::string& request : requests) {
    std::string answer = rawExchange(port, request);
    // An empty answer stands for a closed connection and is allowed. Anything else has to begin
    // like a proper status line, so no half-written answer passes.
    EXPECT_TRUE(answer.empty() || answer.starts_with("HTTP/1.1 ")) << answer.substr(0, 80);
    answered += !answer.empty();
  }
  // Of the 110 requests, more than 50 must get an answer. Without this check a host that silently
  // closed every connection would pass the loop above.
  EXPECT_GT(answered, 50) << "most malformed requests get an answer (400 and the like)";
  // An ordinary request over a new connection shows that the host is still running and that none
  // of its threads is stuck on the earlier ones.
  auto after = server->client().Get("/markup.asp");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

}  // namespace
}  // namespace orvo
