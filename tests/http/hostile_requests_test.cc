// Requests an attacker or a broken client sends, against a real host on 127.0.0.1: each is
// answered within its limit or deadline and holds nothing for others, and byte ranges are
// honoured only for static files and only when they are few and do not overlap.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/http/raw_client.h"
#include "tests/http/running_host.h"
#include "tests/http/test_pages.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;
using testing::kHelloText;
using testing::RawConnection;
using testing::RunningHost;

// The status code of a raw answer, 0 when none came.
int statusOf(const std::string& answer) {
  // "HTTP/1.1 " is nine characters long, so the code stands at positions 9 to 11 and the answer
  // must have at least 12. In "HTTP/1.1 413 ..." that gives 413.
  return answer.starts_with("HTTP/1.1 ") && answer.size() >= 12 ? std::stoi(answer.substr(9, 3))
                                                                : 0;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The tests create their hosts as local variables, so a host is gone before the registry and the
// web folder it was started with.
class HostileRequestsTest : public ::testing::Test {
 protected:
  HostileRequestsTest() {
    testing::registerHelloPages(registry);
    // Byte i is the letter 'a' + i % 26, so a range cut one byte too early or too late shows in
    // the comparison; the byte at 10 is 'k', for example. The length of 1000 is also the total
    // that Content-Range must name.
    for (int i = 0; i < 1000; ++i) file += static_cast<char>('a' + i % 26);
    web.write("data.txt", file);
  }
  // Only the web root is set here; the limits and deadlines a test has chosen stay as they are.
  std::unique_ptr<RunningHost> start(HttpHostOptions options = {}) {
    options.webRoot = web.path();
    return std::make_unique<RunningHost>(registry, testing::helloRoutes(), std::move(options));
  }

  Registry registry;
  testing::TempDir web;
  std::string file;  // data.txt in the web root
};

TEST_F(HostileRequestsTest, EachIsRefusedWithinItsLimitAndTheHostServesOn) {
  HttpHostOptions options;
  // The first case sends seven pieces 100 ms apart, so its last one would leave after about 600
  // ms, twice this deadline. Every single pause is shorter than the deadline, so it must run for
  // the head as a whole and not start again with each line.
  options.headTimeout = 300ms;
  auto server = start(options);
  const std::string post = "POST /hello.asp HTTP/1.1\r\nHost: x\r\n";
  // Each row goes over a connection of its own. The chunked body names no length in advance and
  // adds up to 20 x 65536 = 1310720 bytes, so its limit can only be noticed while it arrives. The
  // 2 GiB body is refused on its announcement, as the client sends none of it.
  const struct Case {
    const char* what;
    std::vector<std::string> pieces;  // sent 100 ms apart
    int status;                       // 0: closed without an answer
  } cases[] = {
      {"a head sent a line at a time, beyond its deadline",
       {"GET /hello.asp HTTP/1.1\r\n", "A: 1\r\n", "B: 1\r\n", "C: 1\r\n", "D: 1\r\n", "E: 1\r\n",
        "F: 1\r\n"},
       0},  // closed without an answer
      {"header lines of 8 KiB beyond the head limit",
       {"GET /hello.asp HTTP/1.1\r\n" + repeated("X-Big: " + std::string(8000, 'x') + "\r\n", 20) +
        "\r\n"},
       431},
      {"more header lines than allowed",
       {"GET /hello.asp HTTP/1.1\r\n" + repeated("X-N: 1\r\n", 150) + "\r\n"},
       431},
      {"a chunked body beyond the body limit",
       {post + "Transfer-Encoding: chunked\r\n\r\n" +
        repeated("10000\r\n" + std::string(0x10000, 'x') + "\r\n", 20)},
       413},
      {"a body announced as 2 GiB, waiting for 100 Continue",
       {post + "Content-Length: 2147483648\r\nExpect: 100-continue\r\n\r\n"},
       413},
      {"a target beyond the URL limit",
       {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n"},
       414},
  };
  for (const Case& c : cases) {
    RawConnection connection(server->host().port());
    ASSERT_TRUE(connection.connected());
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(100ms);
      // A failed send ends only the sending. What the host wrote before closing is still read
      // below, because that answer is what the case checks.
      if (!connection.send(c.pieces[i])) break;  // the host has answered and closed
    }
    std::string answer = connection.receiveResponse();
    EXPECT_EQ(statusOf(answer), c.status) << c.what << ": " << answer.substr(0, 60);
    // A refused request may have an unread rest. If the connection stayed open, that rest would be
    // taken for the next request, so the answer must announce the close and the host must carry it
    // out.
    if (c.status != 0) {
      EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what;
    }
    EXPECT_TRUE(connection.closedByServer()) << c.what;
  }
  auto after = server->client().Get("/hello.asp");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, kHelloText);
}

// The client holds back its three bytes until the interim answer has come, so the exchange reads
// two answers from one connection: 100 after the head and 200 after the body. A host that kept
// silent would leave both sides waiting.
TEST_F(HostileRequestsTest, BodyWithinTheLimitStillGetsItsContinue) {
  auto server = start();
  RawConnection connection(server->host().port());
  connection.send(
      "POST /hello.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
  std::string interim = connection.receiveResponse();
  EXPECT_EQ(statusOf(interim), 100);
  connection.send("a=1");
  std::string answer = connection.receiveResponse();
  EXPECT_EQ(statusOf(answer), 200) << answer;
}

// More slow clients than worker and I/O threads together, and a page on a slow data source:
// none of them holds the others' answers.
TEST_F(HostileRequestsTest, SlowClientsAndASlowPageHoldOnlyThemselves) {
  HttpHostOptions options;
  options.threads = 2;
  options.ioThreads = 1;
  auto server = start(options);
  std::vector<std::unique_ptr<RawConnection>> slow;
  // This makes 3 x (2 + 1) = 9 connections. Their heads lack the closing blank line, so the host
  // has to keep waiting for the rest. If an unfinished head took up a thread, there would be none
  // left for the requests below.
  for (int i = 0; i < 3 * (options.threads + options.ioThreads); ++i) {
    slow.push_back(std::make_unique<RawConnection>(server->host().port()));
    ASSERT_TRUE(slow.back()->send("GET /hello.asp HTTP/1.1\r\nHost: x\r\n"));
  }
  // The sleeping page takes one of the two worker threads, so the five quick requests must get by
  // with the other. The future is kept in a variable because a temporary one from std::async would
  // wait for the page right here.
  auto sleeping =
      std::async(std::launch::async, [&] { return server->client().Get("/sleep.asp"); });
  auto client = server->client();
  // The one-second limit turns waiting into a failure: a page that is held up gives an empty
  // result, which ASSERT_TRUE reports.
  client.set_read_timeout(1, 0);
  for (int i = 0; i < 5; ++i) {
    auto r = client.Get("/hello.asp");
    ASSERT_TRUE(r) << "answered within a second while the slow ones wait";
    EXPECT_EQ(r->body, kHelloText);
  }
  EXPECT_EQ(sleeping.get()->body, kHelloText);
}

TEST_F(HostileRequestsTest, APageLargerThanTheSocketTakesArrivesWholeOrMeetsTheWriteDeadline) {
  HttpHostOptions options;
  options.writeTimeout = 2s;
  auto server = start(options);
  // The expected body is built with the same byte function that the test page's header offers, so
  // lost, repeated or moved pieces can be seen and not only a wrong length.
  std::string big(testing::kBigPageBytes, ' ');
  for (size_t i = 0; i < big.size(); ++i) big[i] = testing::bigPageByte(i);

  // A client that reads a little late gets every byte, and the connection serves on.
  RawConnection late(server->host().port(), 5s);
  ASSERT_TRUE(late.send("GET /big.asp HTTP/1.1\r\nHost: x\r\n\r\n"));
  // The pause gives the host time to fill the socket while nobody reads, yet it is far below the
  // write deadline of 2 s.
  std::this_thread::sleep_for(100ms);
  std::string answer = late.receiveResponse();
  ASSERT_EQ(statusOf(answer), 200) << answer.substr(0, 200);
  // The body starts after the blank line, four bytes past where it is found. The same number
  // serves below as the length of the head when the stalled answer is measured.
  size_t bodyAt = answer.find("\r\n\r\n") + 4;
  EXPECT_NE(answer.find("Content-Length: " + std::to_string(big.size()) + "\r\n"),
            std::string::npos);
  // A plain true or false keeps a failure from printing the whole big body.
  EXPECT_TRUE(answer.compare(bodyAt, std::string::npos, big) == 0) << "the body arrived whole";
  // The second request on the same connection shows that the large answer ended exactly where its
  // length said; stray bytes would spoil the next answer.
  ASSERT_TRUE(late.send("GET /hello.asp HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_TRUE(late.receiveResponse().ends_with(kHelloText));

  // A client that stops reading is cut off once the write deadline has passed.
  RawConnection stalled(server->host().port(), 5s);
  ASSERT_TRUE(stalled.send("GET /big.asp HTTP/1.1\r\nHost: x\r\n\r\n"));
  // Nothing is read for 3.5 s, well beyond the 2 s deadline, so the host must have given up by the
  // time reading starts.
  std::this_thread::sleep_for(3500ms);
  std::string part = stalled.receiveResponse();
  // What the sockets had already buffered still arrives, and the status line with it. The cut
  // therefore shows only in the size, which must stay below head plus body.
  EXPECT_EQ(statusOf(part), 200);
  EXPECT_LT(part.size(), bodyAt + big.size()) << "the rest was never written";
}

// Splits `stream` into whole answers (each with a Content-Length); what is left is not whole.
std::vector<std::string> wholeAnswers(std::string_view stream) {
  std::vector<std::string> answers;
  for (;;) {
    size_t end = stream.find("\r\n\r\n");
    if (end == std::string_view::npos) return answers;
    size_t at = stream.find("Content-Length: ");
    size_t length = at < end ? std::stoul(std::string(stream.substr(at + 16, 20))) : 0;
    if (stream.size() < end + 4 + length) return answers;
    answers.emplace_back(stream.substr(0, end + 4 + length));
    stream.remove_prefix(end + 4 + length);
  }
}

TEST_F(HostileRequestsTest, PipelinedRequestsAreAnsweredWholeAndInTheirOrder) {
  auto server = start();
  // Files are answered on the I/O thread and pages on the workers; the big page does not fit
  // in the socket at once, so the answers behind it wait for the client to read.
  std::vector<std::string> paths(120, "/data.txt");
  for (size_t i = 0; i < paths.size(); i += 3) paths[i] = "/hello.asp";
  paths[61] = "/big.asp";
  std::string requests;
  for (const std::string& path : paths) requests += "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
  RawConnection connection(server->host().port(), 5s);
  ASSERT_TRUE(connection.send(requests));
  std::string stream;
  for (std::string part; wholeAnswers(stream).size() < paths.size() &&
                         !(part = connection.receiveResponse()).empty();) {
    stream += part;
  }
  std::vector<std::string> answers = wholeAnswers(stream);
  ASSERT_EQ(answers.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_EQ(statusOf(answers[i]), 200) << i << " " << paths[i];
    std::string_view body = std::string_view(answers[i]).substr(answers[i].find("\r\n\r\n") + 4);
    if (paths[i] == "/hello.asp") {
      EXPECT_EQ(body, kHelloText) << i;
    } else if (paths[i] == "/data.txt") {
      EXPECT_EQ(body, file) << i;
    } else {
      EXPECT_EQ(body.size(), testing::kBigPageBytes) << i;
    }
  }
}

TEST_F(HostileRequestsTest, RangesAreHonouredOnlyWhenFewAndApartAndNeverOnPages) {
  auto server = start();
  // That is 1999 times "0-," and a last "0-", so 2000 ranges that each ask for the whole file.
  const std::string many = "bytes=" + repeated("0-,", 1999) + "0-";
  // A range header that is not honoured is ignored, and the answer is 200 with the full content.
  // "-5" means the last five bytes, 995 to 999, and an end beyond the file is cut to its last
  // byte. A start beyond the end, as in "5000-", cannot be met and gives 416. On a page even a
  // well-formed range is ignored.
  const struct Case {
    const char* path;
    std::string range;
    int status;
    std::string body;  // "" for a multipart answer, checked below
  } cases[] = {
      {"/data.txt", "bytes=10-19", 206, file.substr(10, 10)},
      {"/data.txt", "bytes=-5", 206, file.substr(995)},
      {"/data.txt", "bytes=990-5000", 206, file.substr(990)},
      {"/data.txt", "bytes=0-1,10-11", 206, ""},
      {"/data.txt", "bytes=0-5,3-8", 200, file},                                      // overlapping
      {"/data.txt", "bytes=0-0,2-2,4-4,6-6,8-8,10-10,12-12,14-14,16-16", 200, file},  // nine
      {"/data.txt", many, 200, file},
      {"/data.txt", "bytes=abc", 200, file},
      {"/data.txt", "bytes=5000-", 416, "416 Range Not Satisfiable\n"},
      {"/hello.asp", "bytes=0-1", 200, std::string(kHelloText)},
      {"/hello.asp", many, 200, std::string(kHelloText)},
  };
  for (const Case& c : cases) {
    auto r = server->client().Get(c.path, {{"Range", c.range}});
    ASSERT_TRUE(r) << c.range.substr(0, 40);
    EXPECT_EQ(r->status, c.status) << c.path << " " << c.range.substr(0, 40);
    if (!c.body.empty()) {
      EXPECT_EQ(r->body, c.body) << c.path << " " << c.range.substr(0, 40);
    }
    if (c.status == 200) {
      EXPECT_FALSE(r->has_header("Content-Range")) << c.path;
    }
  }
  auto single = server->client().Get("/data.txt", {{"Range", "bytes=10-19"}});
  EXPECT_EQ(single->get_header_value("Content-Range"), "bytes 10-19/1000");
  // With 416 the header names no range, only the size of 1000, from which a client can correct its
  // request.
  auto unsatisfiable = server->client().Get("/data.txt", {{"Range", "bytes=5000-"}});
  EXPECT_EQ(unsatisfiable->get_header_value("Content-Range"), "bytes */1000");

  auto two = server->client().Get("/data.txt", {{"Range", "bytes=0-1,10-11"}});
  std::string type = two->get_header_value("Content-Type");
  ASSERT_TRUE(type.starts_with("multipart/byteranges; boundary=")) << type;
  // The boundary is read from the answer's own header, so the test does not depend on how the host
  // chooses it.
  std::string boundary = type.substr(type.find('=') + 1);
  // The exact body is compared because a client splits it by these bytes: each part has its own
  // type and range, and the last boundary ends in two more dashes.
  EXPECT_EQ(two->body,
            "\r\n--" + boundary +
                "\r\nContent-Type: text/plain\r\nContent-Range: bytes 0-1/1000\r\n\r\n" +
                file.substr(0, 2) + "\r\n--" + boundary +
                "\r\nContent-Type: text/plain\r\nContent-Range: bytes 10-11/1000\r\n\r\n" +
                file.substr(10, 2) + "\r\n--" + boundary + "--\r\n");
}

}  // namespace
}  // namespace orvo
