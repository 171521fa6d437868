// One client connection: reads requests one after another within their limits and
// deadlines, hands each whole request to the site and writes the answer, until the client
// closes, a deadline passes, the request cannot be read, or the host stops.
//
// States: awaiting (waiting for the first bytes of a request; idle timeout, or the head
// deadline for the first request), head (reading the head; head deadline), body (reading the
// body; body deadline), answering (the site works on the request; no deadline, no reading),
// writing (write deadline; an answer that the socket takes whole at once is written without
// waiting and without one). A refused request is answered with Connection: close; what the
// client still sends is read and dropped for a moment so that it sees the answer.
//
// No exception ends more than its connection: one thrown while a request is read or answered
// is logged and answered with 500 and Connection: close (the connection is closed at once when
// an answer is already on its way).
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_message.h"
#include "platform/http/request_head.h"
#include "platform/http/request_metrics.h"
#include "platform/http/site.h"

namespace orvo {

struct ConnectionSettings {
  HeadLimits limits;
  std::chrono::milliseconds headTimeout{10000};
  std::chrono::milliseconds bodyTimeout{30000};
  std::chrono::milliseconds writeTimeout{30000};
  std::chrono::milliseconds idleTimeout{15000};
  std::function<void(std::string_view)> log;
  std::function<void(std::string_view)> accessLog;  // the access lines
  // Counts every answer as its write begins; null counts nothing. Must outlive the connection.
  RequestMetrics* metrics = nullptr;
  // Peers whose X-Forwarded-For names the client in the access line (see clientAddresses).
  std::vector<std::string> trustedProxies;
  // A path whose answers get no access line ("" for none): the balancer's health probe.
  std::string unloggedPath;
};

// What a connection tells its host. Both are optional; see ClientConnection for the threads.
struct ConnectionEvents {
  // True when the connection starts waiting for its next request (kept alive after an
  // answer), false when that request's first bytes arrive. Called on the connection's executor.
  std::function<void(bool idle)> idleChanged;
  std::function<void()> ended;  // called from the destructor
};

// Runs on its socket's executor (the event loop of one I/O thread). Owned by shared
// pointers held by its own pending operations; it ends when the last one completes. `site`
// and `settings` must outlive it.
class ClientConnection : public std::enable_shared_from_this<ClientConnection> {
 public:
  ClientConnection(boost::asio::ip::tcp::socket socket, Site& site,
                   const ConnectionSettings& settings, ConnectionEvents events = {});
  ~ClientConnection();
  ClientConnection(const ClientConnection&) = delete;
  ClientConnection& operator=(const ClientConnection&) = delete;

  // Starts reading the first request.
  void start();
  // Ends the connection: at once when it waits for or reads a request, after the answer when
  // one is being made or written. Safe from any thread.
  void stop();
  // Closes the connection if it is still waiting idle for its next request (a host making
  // room for a new one); else does nothing. Safe from any thread.
  void shed();

 private:
  void awaitRequest();
  void readHead();
  void onHead(const boost::system::error_code& error);
  void readBody();
  void onBody(const boost::system::error_code& error);
  void answerRequest();
  void send(HttpResponse answer, bool closing);
  void onSent(const boost::system::error_code& error, bool keepAlive);
  void refuse(const boost::system::error_code& error);
  void refuse(int status);
  void drainAndClose();
  void drainSome(size_t drained);
  void close();
  void logAnswer(const HttpResponse& answer);
  void countAnswer(const HttpResponse& answer);
  // Runs `step` (a completion handler's work); an exception it throws ends the request.
  template <class Step>
  void guarded(Step&& step) noexcept;
  void fail(std::string_view what) noexcept;
  void setIdle(bool idle);

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  Site& site_;
  const ConnectionSettings& settings_;
  ConnectionEvents events_;
  ConnectionAddresses addresses_;
  std::optional<RequestParser> parser_;
  HttpRequest request_;
  std::optional<HttpResponse> sending_;
  std::string sendingHead_;  // the head of sending_ as written
  std::optional<std::chrono::steady_clock::time_point> routedAt_;
  bool pageRunning_ = false;  // the site has the request and has not answered yet
  bool stopping_ = false;     // used on the executor only
  bool idle_ = false;         // waiting for a next request; used on the executor only
};

}  // namespace orvo
