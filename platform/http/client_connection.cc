// The read-answer-write loop of one connection.
#include "platform/http/client_connection.h"

#include <algorithm>
#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <exception>

#include "platform/http/access_log.h"
#include "platform/http/answer_head.h"
#include "platform/http/answers.h"
#include "platform/http/form_decoding.h"
#include "platform/http/request_origin.h"
#include "platform/page_text_pool.h"

namespace orvo {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

namespace {

// Runs a connection as a chain of asynchronous steps: read the head and any body, hand the request
// to the site, write the answer, then wait for the next request or close. While a request is read
// it lives in parser_; it moves to request_ before an answer is made and stays there until the
// answer is logged. Refusals join the same path at send() but end in a close. The flags answering_
// and stopping_ decide whether a stop takes effect at once or after the answer.
ConnectionAddresses addressesOf(const asio::ip::tcp::socket& socket) {
  ConnectionAddresses addresses;
  error_code ignored;
  auto remote = socket.remote_endpoint(ignored);
  auto local = socket.local_endpoint(ignored);
  addresses.remoteAddress = remote.address().to_string(ignored);
  addresses.remotePort = remote.port();
  addresses.localAddress = local.address().to_string(ignored);
  addresses.localPort = local.port();
  return addresses;
}

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// How long, and how much, a refused client may still send before the connection closes.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr size_t kDrainBytes = 16 << 20;
// The most one read asks for while waiting for a request, and while draining.
constexpr size_t kIdleReadBytes = 4096;
constexpr size_t kDrainReadBytes = 64 << 10;

}  // namespace

ClientConnection::ClientConnection(asio::ip::tcp::socket socket, Site& site,
                                   const ConnectionSettings& settings, ConnectionEvents events)
    : stream_(std::move(socket)), site_(site), settings_(settings), events_(std::move(events)) {
  error_code ignored;
  stream_.socket().set_option(asio::ip::tcp::no_delay(true), ignored);
  // Answers are first sent without waiting (see send); reads stay asynchronous.
  stream_.socket().non_blocking(true, ignored);
  addresses_ = addressesOf(stream_.socket());
  // What the parser waits to see whole stays in the buffer: its bound is the head limit.
  buffer_.max_size(readBufferLimit(settings_.limits));
}

ClientConnection::~ClientConnection() {
  if (events_.ended) events_.ended();
}

void ClientConnection::start() {
  asio::dispatch(stream_.get_executor(),
                 [self = shared_from_this()] { self->guarded([&] { self->readHead(); }); });
}

void ClientConnection::stop() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    self->stopping_ = true;
    if (!self->pageRunning_ && !self->sending_) self->close();
  });
}

void ClientConnection::shed() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    if (self->idle_) self->close();
  });
}

template <class Step>
void ClientConnection::guarded(Step&& step) noexcept {
  try {
    step();
  } catch (const std::exception& e) {
    fail(e.what());
  } catch (...) {
    fail("unknown error");
  }
}

void ClientConnection::fail(std::string_view what) noexcept {
  try {
    settings_.log("internal error on a connection from " + clientForLog(addresses_.remoteAddress) +
                  ": " + std::string(what));
    // An answer already on its way cannot be taken back: the connection ends instead.
    if (sending_ || pageRunning_) return close();
    parser_.reset();
    request_.keep_alive(false);
    send(errorAnswer(500, request_.version() ? request_.version() : 11), true);
  } catch (...) {
    close();
  }
}

void ClientConnection::setIdle(bool idle) {
  idle_ = idle;
  if (events_.idleChanged) events_.idleChanged(idle);
}

void ClientConnection::awaitRequest() {
  if (stopping_) return close();
  if (buffer_.size() > 0) return readHead();  // the next request came with the last one
  // The idle wait reads the first bytes itself, so that the head deadline starts with them.
  setIdle(true);
  stream_.expires_after(settings_.idleTimeout);
  stream_.async_read_some(buffer_.prepare(std::min(kIdleReadBytes, buffer_.max_size())),
                          [self = shared_from_this()](const error_code& error, size_t bytes) {
                            self->guarded([&] {
                              if (error) return self->close();
                              self->setIdle(false);
                              self->buffer_.commit(bytes);
                              self->readHead();
                            });
                          });
}

void ClientConnection::readHead() {
  parser_.emplace(settings_.limits);
  routedAt_.reset();
  stream_.expires_after(settings_.headTimeout);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](const error_code& error, size_t) {
                            self->guarded([&] { self->onHead(error); });
                          });
}

void ClientConnection::onHead(const error_code& error) {
  if (error) return refuse(error);
  if (std::optional<int> refusal = refusalOfHead(parser_->get(), settings_.limits)) {
    return refuse(*refusal);
  }
  if (parser_->is_done()) return answerRequest();
  auto expect = parser_->get()[http::field::expect];
  if (beast::iequals(expect, "100-continue")) {
    stream_.expires_after(settings_.writeTimeout);
    asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this()](const error_code& writeError, size_t) {
                        self->guarded([&] {
                          if (writeError) return self->close();
                          self->readBody();
                        });
                      });
    return;
  }
  readBody();
}

void ClientConnection::readBody() {
  stream_.expires_after(settings_.bodyTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](const error_code& error, size_t) {
                     self->guarded([&] { self->onBody(error); });
                   });
}

void ClientConnection::onBody(const error_code& error) {
  if (error) return refuse(error);
  answerRequest();
}

void ClientConnection::answerRequest() {
  request_ = parser_->release();
  parser_.reset();
  routedAt_ = std::chrono::steady_clock::now();
  pageRunning_ = true;
  stream_.expires_never();
  // The site may answer on a worker thread: the answer comes back to this connection's executor.
  // The reference to the connection moves on with it, so that the worker holds none once it
  // has answered: the connection always ends on an I/O thread, while its I/O objects live.
  // The site either gives its answer once or throws without giving one.
  try {
    site_.answer(request_, addresses_, [self = shared_from_this()](HttpResponse answer) mutable {
      auto executor = self->stream_.get_executor();
      asio::dispatch(executor, [self = std::move(self), answer = std::move(answer)]() mutable {
        self->pageRunning_ = false;
        self->guarded([&] { self->send(std::move(answer), self->stopping_); });
      });
    });
  } catch (...) {
    pageRunning_ = false;
    throw;
  }
}

void ClientConnection::send(HttpResponse answer, bool closing) {
  finishAnswer(answer, request_, closing);
  // Counted before the write, so that a client that has its answer finds it in the figures.
  countAnswer(answer);
  // Head and body go out in one gather write: one send for the whole answer.
  std::string head = answerHead(answer);
  bool keepAlive = answer.keep_alive();
  sending_.emplace(std::move(answer));
  sendingHead_ = std::move(head);
  std::array<asio::const_buffer, 2> parts{asio::buffer(sendingHead_),
                                          asio::buffer(sending_->body())};
  // Most answers fit in the socket's send buffer: one non-blocking send finishes them here,
  // with no deadline to arm and no completion to come back through the loop.
  error_code error;
  size_t sent = stream_.socket().send(parts, 0, error);
  if (error != asio::error::would_block && error != asio::error::try_again) {
    if (error || sent == asio::buffer_size(parts)) return onSent(error, keepAlive);
  } else {
    sent = 0;
  }
  // The rest goes out as the client reads, within the write deadline.
  std::array<asio::const_buffer, 2> rest = parts;
  rest[0] += std::min(sent, rest[0].size());
  rest[1] += sent - std::min(sent, parts[0].size());
  stream_.expires_after(settings_.writeTimeout);
  asio::async_write(stream_, rest,
                    [self = shared_from_this(), keepAlive](const error_code& writeError, size_t) {
                      self->guarded([&] { self->onSent(writeError, keepAlive); });
                    });
}

void ClientConnection::onSent(const error_code& error, bool keepAlive) {
  logAnswer(*sending_);
  // The answer's text is sent: its buffer may serve the next page (platform/page_text_pool.h).
  PageTextPool::process().giveBack(std::move(sending_->body()));
  sending_.reset();
  sendingHead_.clear();
  request_ = {};
  if (error) return close();
  if (!keepAlive) return drainAndClose();
  awaitRequest();
}

void ClientConnection::refuse(const error_code& error) {
  std::string_view unread(static_cast<const char*>(buffer_.data().data()), buffer_.size());
  std::optional<int> status = statusForReadError(error, unread);
  if (!status) return close();
  refuse(*status);
}

void ClientConnection::refuse(int status) {
  // What was read of the head names the request in the log.
  request_ = parser_->release();
  parser_.reset();
  HttpResponse answer = errorAnswer(status, 11);
  request_.keep_alive(false);
  send(std::move(answer), true);
}

void ClientConnection::drainAndClose() {
  error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kDrainTime);
  buffer_.clear();
  drainSome(0);
}

void ClientConnection::drainSome(size_t drained) {
  stream_.async_read_some(
      buffer_.prepare(std::min(kDrainReadBytes, buffer_.max_size())),
      [self = shared_from_this(), drained](const error_code& error, size_t bytes) {
        self->buffer_.clear();
        if (error || drained + bytes > kDrainBytes) return self->close();
        self->drainSome(drained + bytes);
      });
}

// Closing cancels a pending operation, whose handler then runs with an error and releases its
// reference. That handler may call close() again, so the shutdown error is ignored.
void ClientConnection::close() {
  error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.close();
}

void ClientConnection::logAnswer(const HttpResponse& answer) {
  if (!settings_.unloggedPath.empty() &&
      pathPart(asView(request_.target())) == settings_.unloggedPath) {
    return;
  }
  // Behind a trusted proxy the line names the client the proxy forwarded for.
  ConnectionAddresses client = clientAddresses(request_, addresses_, settings_.trustedProxies);
  AccessRecord record;
  record.remoteAddress = client.remoteAddress;
  record.method = asView(request_.method_string());
  record.target = asView(request_.target());
  record.status = static_cast<int>(answer.result_int());
  record.bodyBytes = answer.body().size();
  if (routedAt_) record.duration = std::chrono::steady_clock::now() - *routedAt_;
  settings_.accessLog(accessLine(record));
}

void ClientConnection::countAnswer(const HttpResponse& answer) {
  if (!settings_.metrics) return;
  std::optional<std::chrono::steady_clock::duration> duration;
  if (routedAt_) duration = std::chrono::steady_clock::now() - *routedAt_;
  size_t label = settings_.metrics->labelOf(asView(request_.target()), routedAt_.has_value());
  settings_.metrics->count(label, static_cast<int>(answer.result_int()), duration);
}

}  // namespace orvo
