// Limits on the request as it is read, and answers to unreadable requests.
#include "platform/http/request_head.h"

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <iterator>

namespace orvo {

namespace http = boost::beast::http;
using boost::system::error_code;

namespace {

// When the read buffer filled up outside a head, the parser was waiting for a whole
// chunk-size line or, after the last chunk ("0" and its line), for the whole trailer.
error_code overflowError(std::string_view unread) {
  if (unread.starts_with("\r\n")) unread.remove_prefix(2);  // the end of the last chunk's data
  size_t digits = unread.find_first_not_of("0123456789abcdefABCDEF");
  std::string_view size = unread.substr(0, digits);
  bool lastChunk = !size.empty() && size.find_first_not_of('0') == std::string_view::npos;
  return lastChunk ? RequestError::kTrailerTooLarge : RequestError::kChunkLineTooLarge;
}

// A stream that gives the bytes of a string, a few at a time, then the end of the stream.
class PiecewiseStream {
 public:
  PiecewiseStream(std::string_view bytes, size_t pieceBytes)
      : rest_(bytes), pieceBytes_(std::max<size_t>(pieceBytes, 1)) {}

  template <class Buffers>
  size_t read_some(const Buffers& buffers, error_code& error) {
    error = {};
    if (rest_.empty()) {
      error = boost::asio::error::eof;
      return 0;
    }
    size_t n = boost::asio::buffer_copy(
        buffers, boost::asio::buffer(rest_.data(), std::min(rest_.size(), pieceBytes_)));
    rest_.remove_prefix(n);
    return n;
  }
  template <class Buffers>
  size_t read_some(const Buffers& buffers) {
    error_code error;
    size_t n = read_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return n;
  }

 private:
  std::string_view rest_;
  size_t pieceBytes_;
};

std::string_view unreadOf(const boost::beast::flat_buffer& buffer) {
  return {static_cast<const char*>(buffer.data().data()), buffer.size()};
}

}  // namespace

std::optional<int> refusalOfHead(const HttpRequest& head, const HeadLimits& limits) {
  if (head.target().size() >= limits.targetBytes) return 414;
  // Repeated names count line by line: with the default of 100, the 101st line is refused.
  if (static_cast<size_t>(std::distance(head.begin(), head.end())) > limits.headerLines) {
    return 431;
  }
  return std::nullopt;
}

std::optional<int> statusForReadError(const error_code& error, std::string_view unread) {
  if (error == http::error::buffer_overflow) return statusForReadError(overflowError(unread));
  if (error == http::error::body_limit) return 413;
  if (error == http::error::header_limit) return 431;
  if (error.category() == make_error_code(RequestError::kTooManyFields).category()) {
    return error == RequestError::kChunkLineTooLarge ? 400 : 431;
  }
  // The client closed the connection, before or in the middle of a request.
  if (error == http::error::end_of_stream || error == http::error::partial_message) {
    return std::nullopt;
  }
  if (error.category() == http::make_error_code(http::error::bad_target).category()) return 400;
  return std::nullopt;  // a socket error
}

ParsedHead parseRequestHead(std::string_view bytes, const HeadLimits& limits) {
  RequestParser parser(limits);
  parser.eager(false);
  ParsedHead parsed;
  error_code error;
  parsed.consumed = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
  if (error == http::error::need_more) return parsed;
  if (error) {
    parsed.refusal = statusForReadError(error);
    return parsed;
  }
  if (!parser.is_header_done()) return parsed;
  if ((parsed.refusal = refusalOfHead(parser.get(), limits))) return parsed;
  parsed.request = parser.release();
  return parsed;
}

ParsedRequest parseRequest(std::string_view bytes, const HeadLimits& limits, size_t pieceBytes) {
  PiecewiseStream stream(bytes, pieceBytes);
  boost::beast::flat_buffer buffer;
  buffer.max_size(readBufferLimit(limits));
  RequestParser parser(limits);
  ParsedRequest parsed;
  error_code error;
  http::read_header(stream, buffer, parser, error);
  if (!error && (parsed.refusal = refusalOfHead(parser.get(), limits))) return parsed;
  if (!error) http::read(stream, buffer, parser, error);
  if (error) {
    parsed.refusal = statusForReadError(error, unreadOf(buffer));
    return parsed;
  }
  parsed.request = parser.release();
  return parsed;
}

}  // namespace orvo
