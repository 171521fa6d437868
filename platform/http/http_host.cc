// The HTTP page host over cpp-httplib: routing, pages, built-in files, static files,
// limits, logging and stop.
#include "platform/http/http_host.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/http/listen_address.h"
#include "platform/http/page_request.h"
#include "platform/http/session_store.h"
#include "platform/http/static_files.h"
#include "platform/text.h"

namespace orvo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// When the request on this worker thread began; set before routing, read by the access log.
// Requests the library refuses before routing (a request line too long) have none.
thread_local std::optional<SteadyClock::time_point> requestStart;

// httplib::Server whose listening socket can be closed before listening has begun, so that
// a stop arriving between bind and listen is not lost (the library's own stop() does nothing
// until it runs).
class StoppableServer : public httplib::Server {
 public:
  void closeListener() {
    auto sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock == INVALID_SOCKET) return;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
  }
};

// A request path for the log: control characters shown as "?".
std::string printable(std::string_view text) {
  std::string out(text.empty() ? "-" : text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

// The reason phrase of the error statuses this host answers with.
std::string reasonPhrase(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 500:
      return "Internal Server Error";
    default:
      return "Error";
  }
}

void writeToStderr(std::string_view line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

// The library compresses with brotli at its slowest quality whenever a client accepts it
// (about 100 ms for a chart page, as every browser does), while gzip costs about a
// millisecond: the request is left accepting gzip alone. The library owns the request and
// hands it over as const only by its signature, so changing its headers here is sound.
void offerOnlyGzip(const httplib::Request& req) {
  if (!req.has_header("Accept-Encoding")) return;
  bool gzip = req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
  auto& headers = const_cast<httplib::Headers&>(req.headers);
  headers.erase("Accept-Encoding");
  if (gzip) headers.emplace("Accept-Encoding", "gzip");
}

}  // namespace

class HttpHost::Impl {
 public:
  Impl(const Registry& registry, std::vector<Route> routes, HttpHostOptions options)
      : registry_(registry),
        routes_(std::move(routes)),
        options_(std::move(options)),
        sessions_(options_.sessionTimeout),
        staticFiles_(options_.webRoot, options_.installationFolder) {
    if (!options_.log) options_.log = writeToStderr;
    installHandlers();
  }

  std::string bind();
  std::string address() const { return formatListenAddress({listen_.host, port_}); }
  int port() const { return port_; }
  void serve() { server_.listen_after_bind(); }
  void stop();

 private:
  void installHandlers();
  void handleGet(const httplib::Request& req, httplib::Response& res);
  void handlePost(const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader& reader);
  void servePage(const Route& route, const httplib::Request& req, std::string_view body,
                 httplib::Response& res);
  void serveStatic(std::string_view path, httplib::Response& res);
  const BuiltInFile* findBuiltInFile(std::string_view path) const;
  void logAccess(const httplib::Request& req, const httplib::Response& res);

  const Registry& registry_;
  const std::vector<Route> routes_;
  HttpHostOptions options_;
  SessionStore sessions_;
  const StaticFiles staticFiles_;
  const std::shared_ptr<MemApplication> application_ = std::make_shared<MemApplication>();
  StoppableServer server_;
  std::mutex stateMutex_;  // orders bind() and stop()
  bool stopped_ = false;
  ListenAddress listen_;
  int port_ = 0;
};

std::string HttpHost::Impl::bind() {
  std::optional<ListenAddress> address = parseListenAddress(options_.listen);
  if (!address) return "not a HOST:PORT address: " + options_.listen;
  if (options_.threads < 1) return "the number of threads must be at least 1";
  std::lock_guard lock(stateMutex_);
  if (stopped_) return "the host was stopped";
  errno = 0;
  int port = address->port;
  bool bound = port == 0 ? (port = server_.bind_to_any_port(address->host)) > 0
                         : server_.bind_to_port(address->host, port);
  if (!bound) {
    std::string why = errno ? std::string(": ") + std::strerror(errno) : "";
    return "cannot listen on " + options_.listen + why;
  }
  listen_ = *address;
  port_ = port;
  return "";
}

void HttpHost::Impl::stop() {
  std::lock_guard lock(stateMutex_);
  stopped_ = true;
  server_.closeListener();
}

void HttpHost::Impl::installHandlers() {
  int threads = options_.threads;
  server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_.set_payload_max_length(options_.bodyLimit);
  // Headers and body leave in separate writes; without this, Nagle's algorithm and the
  // client's delayed acknowledgement hold each answer back by tens of milliseconds.
  server_.set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, which lets a second host bind the same port
  // and take half of its connections; a port in use must be an error instead.
  server_.set_socket_options([](socket_t sock) {
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    requestStart = SteadyClock::now();
    offerOnlyGzip(req);
    if (req.target.size() <= options_.urlLimit) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 414;
    res.set_header("Connection", "close");  // a body of this request is never read
    return httplib::Server::HandlerResponse::Handled;
  });
  server_.Get(".*",
              [this](const httplib::Request& req, httplib::Response& res) { handleGet(req, res); });
  server_.Post(".*",
               [this](const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& reader) { handlePost(req, res, reader); });
  server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      res.set_content(std::to_string(res.status) + " " + reasonPhrase(res.status) + "\n",
                      "text/plain");
    }
  });
  server_.set_exception_handler(
      [this](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& error) {
        std::string what = "unknown error";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        options_.log("internal error on " + printable(pathPart(req.target)) + ": " + what);
        res.status = 500;
        res.body.clear();
      });
  server_.set_logger(
      [this](const httplib::Request& req, const httplib::Response& res) { logAccess(req, res); });
}

void HttpHost::Impl::handleGet(const httplib::Request& req, httplib::Response& res) {
  std::string path = percentDecode(pathPart(req.target), false);
  if (const Route* route = findRoute(routes_, path)) {
    servePage(*route, req, "", res);
  } else if (path == "/" && !options_.startPage.empty()) {
    res.set_redirect(options_.startPage, 302);
  } else if (const BuiltInFile* file = findBuiltInFile(path)) {
    res.set_content(file->content(), file->contentType);
    res.set_header("Cache-Control", file->cacheControl);
  } else {
    serveStatic(path, res);
  }
}

void HttpHost::Impl::handlePost(const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
  std::string body;
  bool received;
  if (req.is_multipart_form_data()) {
    // Pages read urlencoded forms only: the parts are read and dropped, and the page runs
    // with an empty form, as for a body of any other type.
    received = reader([](const httplib::MultipartFormData&) { return true; },
                      [](const char*, size_t) { return true; });
  } else {
    received = reader([&](const char* data, size_t size) {
      body.append(data, size);
      return true;
    });
  }
  if (!received) {
    if (res.status < 400) res.status = 400;  // the library sets 413 for a body over the limit
    return;
  }
  std::string path = percentDecode(pathPart(req.target), false);
  if (const Route* route = findRoute(routes_, path)) {
    servePage(*route, req, body, res);
  } else {
    res.status = 405;
    res.set_header("Allow", "GET, HEAD");
  }
}

void HttpHost::Impl::servePage(const Route& route, const httplib::Request& req,
                               std::string_view body, httplib::Response& res) {
  std::string cookie;
  for (size_t i = 0, n = req.get_header_value_count("Cookie"); i < n && cookie.empty(); ++i) {
    cookie = cookieValue(req.get_header_value("Cookie", i), kSessionCookieName);
  }
  SessionStore::Lease lease = sessions_.acquire(cookie);
  if (lease.isNew()) res.set_header("Set-Cookie", sessionCookie(lease.id()));

  Page page(registry_, makePageRequest(req, body, options_.charset), lease.session(), application_);
  PageResult result = page.run(route);
  if (result.error) {
    options_.log("page error on " + printable(route.path) + ": " +
                 std::to_string(result.error->number) + " " + result.error->description);
  }
  res.status = result.error ? 500 : 200;
  std::string type = "text/html; charset=" + std::string(charsetLabel(options_.charset));
  res.set_content(
      options_.charset == PageCharset::kGbk ? utf8ToGbk(result.body) : std::move(result.body),
      type.c_str());
  res.set_header("Cache-Control", "no-store");
}

void HttpHost::Impl::serveStatic(std::string_view path, httplib::Response& res) {
  std::optional<std::filesystem::path> file = staticFiles_.resolve(path);
  std::optional<std::string> bytes = file ? StaticFiles::read(*file) : std::nullopt;
  if (!bytes) {
    res.status = 404;
    return;
  }
  res.set_content(*bytes, std::string(StaticFiles::contentType(*file)).c_str());
}

const BuiltInFile* HttpHost::Impl::findBuiltInFile(std::string_view path) const {
  for (const BuiltInFile& file : options_.builtInFiles) {
    if (equalsNoCase(file.path, path)) return &file;
  }
  return nullptr;
}

void HttpHost::Impl::logAccess(const httplib::Request& req, const httplib::Response& res) {
  std::string duration = "-";
  if (requestStart) {
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - *requestStart);
    char text[32];
    std::snprintf(text, sizeof text, "%.1fms", static_cast<double>(micros.count()) / 1000.0);
    duration = text;
    requestStart.reset();
  }
  options_.log(printable(req.remote_addr) + " " + printable(req.method) + " " +
               printable(pathPart(req.target)) + " " + std::to_string(res.status) + " " +
               std::to_string(res.body.size()) + " " + duration);
}

HttpHost::HttpHost(const Registry& registry, std::vector<Route> routes, HttpHostOptions options)
    : impl_(std::make_unique<Impl>(registry, std::move(routes), std::move(options))) {}

HttpHost::~HttpHost() = default;

std::string HttpHost::bind() { return impl_->bind(); }
std::string HttpHost::address() const { return impl_->address(); }
int HttpHost::port() const { return impl_->port(); }
void HttpHost::serve() { impl_->serve(); }
void HttpHost::stop() { impl_->stop(); }

}  // namespace orvo
