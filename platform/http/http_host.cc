// The HTTP page host over Boost.Asio and Boost.Beast: the listening socket, the I/O threads,
// the bounded set of open connections (in all and per client address) and stopping.
#include "platform/http/http_host.h"

#include <algorithm>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/http/access_log.h"
#include "platform/http/client_connection.h"
#include "platform/http/connection_table.h"
#include "platform/http/listen_address.h"
#include "platform/http/metrics_page.h"
#include "platform/http/page_workers.h"
#include "platform/http/request_metrics.h"
#include "platform/http/site.h"

namespace orvo {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

HttpHostOptions withLog(HttpHostOptions options) {
  if (!options.log) options.log = writeLogToStderr;
  if (!options.accessLog) options.accessLog = options.log;
  return options;
}

// The labels of the request figures: every route's path, and /metrics and the health probe
// when they are served.
std::vector<std::string> metricLabels(const std::vector<Route>& routes, bool metrics,
                                      bool health) {
  std::vector<std::string> paths;
  paths.reserve(routes.size() + 2);
  for (const Route& route : routes) paths.push_back(route.path);
  if (metrics) paths.emplace_back(kMetricsPath);
  if (health) paths.emplace_back(kHealthPath);
  return paths;
}

ConnectionSettings connectionSettings(const HttpHostOptions& options, RequestMetrics& metrics) {
  ConnectionSettings settings;
  settings.limits = {options.headLimit, options.headerLines, options.urlLimit, options.bodyLimit};
  settings.headTimeout = options.headTimeout;
  settings.bodyTimeout = options.bodyTimeout;
  settings.writeTimeout = options.writeTimeout;
  settings.idleTimeout = options.idleTimeout;
  settings.log = options.log;
  settings.accessLog = options.accessLog;
  settings.metrics = &metrics;
  settings.trustedProxies = options.trustedProxies;
  if (options.health) settings.unloggedPath = std::string(kHealthPath);
  return settings;
}

// Event loops for `threads` I/O threads (at least one), each told that one thread runs it.
std::vector<std::unique_ptr<boost::asio::io_context>> makeContexts(int threads) {
  std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
  for (int i = 0; i < std::max(threads, 1); ++i) {
    contexts.push_back(std::make_unique<boost::asio::io_context>(1));
  }
  return contexts;
}

// How long accepting pauses when the process has no file descriptor left.
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);

std::string peerAddressOf(const tcp::socket& socket) {
  error_code ignored;
  return socket.remote_endpoint(ignored).address().to_string(ignored);
}

// Runs `io` until it is stopped or runs out of work. An exception that escapes a handler (the
// connections catch their own; this is the last guard) is logged, and the loop runs on: the
// handler's operation, and with it at most its connection, is gone.
void runLoop(asio::io_context& io, const std::function<void(std::string_view)>& log) {
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception& e) {
      log(std::string("internal error on an I/O thread: ") + e.what());
    } catch (...) {
      log("internal error on an I/O thread: unknown error");
    }
  }
}

}  // namespace

class HttpHost::Impl {
 public:
  Impl(const Registry& registry, std::vector<Route> routes, HttpHostOptions options)
      : options_(withLog(std::move(options))),
        metrics_(metricLabels(routes, options_.metrics, static_cast<bool>(options_.health))),
        settings_(connectionSettings(options_, metrics_)),
        table_(options_.maxConnections, options_.perClientConnections),
        site_(registry, std::move(routes), options_, workers_, metrics_),
        ios_(makeContexts(options_.ioThreads)),
        acceptStrand_(asio::make_strand(*ios_.front())),
        acceptor_(acceptStrand_),
        retryTimer_(acceptStrand_) {}
  // A worker may still be handing its last answer to the I/O objects when serving has ended;
  // the workers finish before any I/O object goes.
  ~Impl() { workers_.stop(); }

  std::string bind();
  std::string address() const { return formatListenAddress({listen_.host, port_}); }
  int port() const { return port_; }
  void serve();
  void stop();
  void setCacheLimits(std::chrono::seconds lifetime, size_t bytes) {
    site_.setCacheLimits(lifetime, bytes);
  }

 private:
  std::string open(const tcp::endpoint& endpoint);
  void accept();
  void onAccept(const error_code& error, tcp::socket socket);
  // Takes the accepted `socket` as a connection, or closes it (its address at its cap, or the
  // host stopped). Returns whether to accept the next one now (else when a place is free).
  bool admit(tcp::socket socket);
  void connectionEnded(uint64_t id);
  void idleChanged(uint64_t id, bool idle);
  // Takes accepting up again when it waits and a place is free; with mutex_ held.
  void resumeIfRoom();
  void releaseIfDone();  // with mutex_ held
  bool trusted(const std::string& address) const;
  // The context of the next accepted connection, in turn.
  asio::io_context& nextContext();

  // Declared so that they are destroyed in a safe order (after ~Impl has joined the workers):
  // the I/O objects (whose pending handlers may hold connections) before the site, and the
  // connection tables last.
  const HttpHostOptions options_;
  RequestMetrics metrics_;
  const ConnectionSettings settings_;
  std::mutex mutex_;  // guards the members up to port_, and table_
  bool stopped_ = false;
  bool acceptPaused_ = false;
  uint64_t nextId_ = 0;
  std::map<uint64_t, std::weak_ptr<ClientConnection>> connections_;
  ConnectionTable table_;
  ListenAddress listen_;
  int port_ = 0;

  Site site_;
  PageWorkers workers_;
  // One event loop per I/O thread, each run by its thread alone: a connection lives on one of
  // them, so its handlers never run at the same time and need no strand or shared lock.
  std::vector<std::unique_ptr<asio::io_context>> ios_;
  size_t nextContext_ = 0;                                      // used on acceptStrand_ only
  asio::strand<asio::io_context::executor_type> acceptStrand_;  // on the first context
  tcp::acceptor acceptor_;  // used on acceptStrand_ only, once serving
  asio::steady_timer retryTimer_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work_;
};

std::string HttpHost::Impl::bind() {
  std::optional<ListenAddress> address = parseListenAddress(options_.listen);
  if (!address) return "not a HOST:PORT address: " + options_.listen;
  if (options_.threads < 1) return "the number of threads must be at least 1";
  std::lock_guard lock(mutex_);
  if (stopped_) return "the host was stopped";
  error_code error;
  tcp::resolver resolver(*ios_.front());
  auto endpoints = resolver.resolve(address->host, std::to_string(address->port),
                                    tcp::resolver::passive | tcp::resolver::numeric_service, error);
  if (error || endpoints.empty()) {
    return "cannot listen on " + options_.listen + ": " + error.message();
  }
  if (std::string problem = open(endpoints.begin()->endpoint()); !problem.empty()) return problem;
  listen_ = *address;
  port_ = acceptor_.local_endpoint(error).port();
  return "";
}

std::string HttpHost::Impl::open(const tcp::endpoint& endpoint) {
  error_code error;
  acceptor_.open(endpoint.protocol(), error);
  // SO_REUSEADDR lets a restarted host bind while old connections linger; SO_REUSEPORT is
  // not set, so a second host on the same port is an error.
  if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  if (!error) return "";
  acceptor_.close();
  return "cannot listen on " + options_.listen + ": " + error.message();
}

void HttpHost::Impl::serve() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_ || !acceptor_.is_open()) return;
    for (auto& io : ios_) work_.push_back(asio::make_work_guard(*io));
  }
  // Started here rather than at construction, so that they share the signal mask of the
  // thread that serves.
  workers_.start(options_.threads);
  asio::post(acceptStrand_, [this] { accept(); });
  std::vector<std::thread> threads;
  for (size_t i = 1; i < ios_.size(); ++i) {
    threads.emplace_back([this, i] { runLoop(*ios_[i], options_.log); });
  }
  runLoop(*ios_.front(), options_.log);
  for (std::thread& thread : threads) thread.join();
}

void HttpHost::Impl::stop() {
  std::vector<std::shared_ptr<ClientConnection>> open;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    for (auto& [id, connection] : connections_) {
      if (auto live = connection.lock()) open.push_back(std::move(live));
    }
    asio::post(acceptStrand_, [this] {
      error_code ignored;
      acceptor_.close(ignored);
      retryTimer_.cancel();
    });
    releaseIfDone();
  }
  workers_.beginStop();
  for (auto& connection : open) connection->stop();
}

void HttpHost::Impl::accept() {
  acceptor_.async_accept(
      nextContext(),
      asio::bind_executor(acceptStrand_, [this](const error_code& error, tcp::socket socket) {
        onAccept(error, std::move(socket));
      }));
}

void HttpHost::Impl::onAccept(const error_code& error, tcp::socket socket) {
  if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
  if (error) {  // out of file descriptors, or a connection reset before it was taken
    retryTimer_.expires_after(kAcceptRetry);
    retryTimer_.async_wait([this](const error_code& waited) {
      if (!waited && acceptor_.is_open()) accept();
    });
    return;
  }
  // A failure to take this one (no memory for it) leaves it closed; accepting goes on.
  bool keepAccepting = true;
  try {
    keepAccepting = admit(std::move(socket));
  } catch (const std::exception& e) {
    options_.log(std::string("internal error taking a connection: ") + e.what());
  }
  if (keepAccepting) accept();
}

bool HttpHost::Impl::admit(tcp::socket socket) {
  const std::string peer = peerAddressOf(socket);
  std::shared_ptr<ClientConnection> connection;
  std::shared_ptr<ClientConnection> shed;
  bool paused = false;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    uint64_t id = nextId_++;
    ConnectionTable::Admission admission = table_.admit(id, peer, trusted(peer));
    if (admission.admitted) {
      try {
        ConnectionEvents events{[this, id](bool idle) { idleChanged(id, idle); },
                                [this, id] { connectionEnded(id); }};
        connection = std::make_shared<ClientConnection>(std::move(socket), site_, settings_,
                                                        std::move(events));
        connections_.emplace(id, connection);
      } catch (...) {
        table_.remove(id);
        throw;
      }
      auto found = admission.shed ? connections_.find(*admission.shed) : connections_.end();
      if (found != connections_.end()) shed = found->second.lock();
    }
    // With every place taken by a busy connection, new ones wait in the listen backlog.
    paused = acceptPaused_ = table_.full();
  }
  if (shed) shed->shed();
  if (connection) {
    connection->start();
  } else {
    options_.log("connection refused: " + clientForLog(peer) + " has " +
                 std::to_string(options_.perClientConnections) + " busy connections open");
  }
  return !paused;
}

void HttpHost::Impl::idleChanged(uint64_t id, bool idle) {
  std::lock_guard lock(mutex_);
  table_.setIdle(id, idle);
  if (idle) resumeIfRoom();
}

bool HttpHost::Impl::trusted(const std::string& address) const {
  const auto& proxies = options_.trustedProxies;
  return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

void HttpHost::Impl::connectionEnded(uint64_t id) {
  std::lock_guard lock(mutex_);
  connections_.erase(id);
  table_.remove(id);
  resumeIfRoom();
  releaseIfDone();
}

void HttpHost::Impl::resumeIfRoom() {
  if (!acceptPaused_ || stopped_ || table_.full()) return;
  acceptPaused_ = false;
  asio::post(acceptStrand_, [this] { accept(); });
}

void HttpHost::Impl::releaseIfDone() {
  if (stopped_ && connections_.empty()) work_.clear();
}

asio::io_context& HttpHost::Impl::nextContext() {
  asio::io_context& io = *ios_[nextContext_];
  nextContext_ = (nextContext_ + 1) % ios_.size();
  return io;
}

HttpHost::HttpHost(const Registry& registry, std::vector<Route> routes, HttpHostOptions options)
    : impl_(std::make_unique<Impl>(registry, std::move(routes), std::move(options))) {}

HttpHost::~HttpHost() = default;

std::string HttpHost::bind() { return impl_->bind(); }
std::string HttpHost::address() const { return impl_->address(); }
int HttpHost::port() const { return impl_->port(); }
void HttpHost::serve() { impl_->serve(); }
void HttpHost::stop() { impl_->stop(); }
void HttpHost::setCacheLimits(std::chrono::seconds lifetime, size_t bytes) {
  impl_->setCacheLimits(lifetime, bytes);
}

}  // namespace orvo
