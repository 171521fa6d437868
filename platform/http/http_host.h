// The HTTP page host: serves the routes' pages through the page runner, the files built into
// the program, static files under an optional web root, and nothing of the installation
// folder. What the site holds (its routes, start page and built-in files) is given as data.
// Each visitor has a server-side session; pages of one session run one at a time. One access
// line per request and one line per page error go to the log (stderr unless told otherwise).
//
// Connections are read and written asynchronously by a few I/O threads, each with its own
// event loop and its share of the connections; pages run on a separate pool of worker
// threads, so a slow page holds only its own connection. Static files, built-in files and
// kept chart answers are given on the I/O threads themselves. Every
// connection is bounded: its request head in size and time, its body in size (whatever its
// framing) and time, its idle time between requests. The open connections are bounded in all
// and per client address; a new one beyond either bound takes the place of the longest-idle
// kept-alive connection (of its address, or of all), never of one reading or answering a
// request. No exception on a connection ends more than that connection.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch.h"
#include "platform/http/form_decoding.h"
#include "platform/page.h"

namespace orvo {

// A file the program serves itself, to GET: an image built into it, or a script made from the
// installation. `content` gives the bytes on every request; it may be called from several
// worker threads at once.
struct BuiltInFile {
  std::string path;  // matched without regard to case
  std::string contentType;
  std::function<std::string()> content;
  std::string cacheControl = "max-age=3600";
};

// The path of the health probe (see HttpHostOptions::health).
inline constexpr std::string_view kHealthPath = "/healthz";

struct HttpHostOptions {
  std::string listen = "127.0.0.1:8080";  // HOST:PORT; port 0 takes any free port
  int threads = 8;                        // worker threads running pages
  PageCharset charset = PageCharset::kGbk;
  std::chrono::seconds sessionTimeout = std::chrono::minutes(20);  // idle time
  std::string webRoot{};                                           // static files; "" serves none
  std::string installationFolder{};                                // absolute; never served
  size_t bodyLimit = 1 << 20;  // larger request bodies get 413, chunked ones included
  size_t urlLimit = 8 << 10;   // longer request targets get 414
  std::string startPage{};     // where "/" redirects to; "" answers "/" like any other path
  std::vector<BuiltInFile> builtInFiles{};
  // Receives each log line (without newline); null writes them to stderr. Called from the
  // I/O and worker threads, one call at a time.
  std::function<void(std::string_view line)> log{};
  // Receives each access line (without newline); null gives them to `log`. Called from the
  // I/O threads, several at once.
  std::function<void(std::string_view line)> accessLog{};
  // GET /metrics gives the host's figures in Prometheus text format to loopback clients and to
  // the addresses of metricsClients (written as the socket gives them); for a request of a
  // trusted proxy the client is the one it forwarded for. Anyone else gets 403. False answers
  // /metrics like any other path.
  bool metrics = true;
  std::vector<std::string> metricsClients{};

  int ioThreads = 2;  // threads reading and writing connections
  // The request line and header lines together; a larger head, or more header lines than
  // headerLines, gets 431.
  size_t headLimit = 64 << 10;
  size_t headerLines = 100;
  std::chrono::milliseconds headTimeout = std::chrono::seconds(10);   // the whole head
  std::chrono::milliseconds bodyTimeout = std::chrono::seconds(30);   // the whole body
  std::chrono::milliseconds writeTimeout = std::chrono::seconds(30);  // one whole answer
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(15);
  // Open connections. At the limit a new connection closes the longest-idle kept-alive one;
  // when none is idle, new ones wait in the listen backlog until one closes or goes idle.
  size_t maxConnections = 1024;
  // Open connections of one client address (the peer's; those of trustedProxies have no such
  // cap). Beyond it a new connection of that address closes its longest-idle kept-alive one,
  // or, when none is idle, is closed at once.
  size_t perClientConnections = 256;
  // Sessions kept between requests; beyond it the least recently used idle one is dropped.
  size_t maxSessions = 100000;
  // Session keys the page binding fills by itself on every page of a session that lacks them.
  // A new session into which pages wrote no other key is not kept after its page (the next
  // request would fill the same values again) and gets no cookie.
  std::vector<std::string> bindingSessionKeys{};
  // A page that would hold more than this (its output, the rows it read, the tables and
  // images it built) ends with an error instead (0: no limit); see PageBounds.
  size_t pageLimit = 64 << 20;
  // A page still running this long after it started ends with an error (0: no deadline). Once
  // the host is stopping, pages that have yet to start count from the stop.
  std::chrono::milliseconds pageTimeout = std::chrono::seconds(60);
  // Peers (addresses as the socket gives them) that are proxies in front of the host: for
  // their requests the client is the last address of X-Forwarded-For (for the pages and the
  // access line, which writes it escaped and cut; see clientForLog), and X-Forwarded-Proto
  // https makes the session cookie Secure.
  std::vector<std::string> trustedProxies{};
  // Answers of tagged routes (chart pages and images) to GET are kept this long (0: none are
  // kept) and served again to the same address and User-Agent, within cacheBytes in all. An
  // answer made under another cacheGeneration() is not served; a visitor for whom
  // cacheBypass(session) holds is never served from the cache nor fills it. Both are called
  // from the I/O threads (a kept answer is given there, without a page worker) and the
  // workers, several at once, and should return quickly.
  std::chrono::seconds cacheLifetime{0};
  size_t cacheBytes = 64 << 20;
  std::function<std::string()> cacheGeneration{};
  std::function<bool(const Session&)> cacheBypass{};
  // The health probe for a balancer: GET kHealthPath runs health() on a worker and answers
  // 200 "ok" when it gives "", else 503 with what it gives; no session, and no access line
  // for the probe. Null: kHealthPath is a path like any other.
  std::function<std::string()> health{};
};

// Thread safety: stop() may be called from any thread; the other members belong to the
// thread that owns the host. Pages run on the host's worker threads, never on the thread
// that called serve().
class HttpHost {
 public:
  // `registry` must outlive the host. Routes are matched by path without regard to case and
  // answer GET and POST.
  HttpHost(const Registry& registry, std::vector<Route> routes, HttpHostOptions options);
  ~HttpHost();
  HttpHost(const HttpHost&) = delete;
  HttpHost& operator=(const HttpHost&) = delete;

  // Opens the listening socket. Returns "" when done, else why it failed (a bad address, the
  // port in use, or stop() already called).
  std::string bind();
  // The address bound, as HOST:PORT with the real port; valid after bind().
  std::string address() const;
  int port() const;

  // Serves requests until stop(); returns once the requests that were running have finished
  // and their answers are written. Call after a successful bind().
  void serve();
  // Stops serving. Safe from any thread (a signal-handling thread included), before, during
  // or after serve(); calling it again does nothing.
  void stop();

  // New limits of the answer cache (see cacheLifetime, cacheBytes), for requests from now on;
  // a lifetime of 0 keeps no answers. Safe from any thread while the host serves.
  void setCacheLimits(std::chrono::seconds lifetime, size_t bytes);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvo
