// Limits on the request head and answers to unreadable requests.
#include "platform/http/request_head.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/http/error.hpp>
#include <iterator>

namespace orvo {

namespace http = boost::beast::http;

// Bounds what a request may cost and maps failures to status codes. The parser enforces the byte
// limits while it reads, refusalOfHead checks what can be counted once the head is there, and
// statusForReadError translates parser errors. parseRequestHead runs these steps in that order on
// bytes in memory.
void applyLimits(RequestParser& parser, const HeadLimits& limits) {
  parser.header_limit(static_cast<std::uint32_t>(limits.headBytes));
  parser.body_limit(limits.bodyBytes);
}

std::optional<int> refusalOfHead(const HttpRequest& head, const HeadLimits& limits) {
  if (head.target().size() >= limits.targetBytes) return 414;
  // Repeated names count line by line: with the default of 100, the 101st line is refused.
  if (static_cast<size_t>(std::distance(head.begin(), head.end())) > limits.headerLines) {
    return 431;
  }
  return std::nullopt;
}

std::optional<int> statusForReadError(const boost::system::error_code& error) {
  if (error == http::error::body_limit) return 413;
  if (error == http::error::header_limit) return 431;
  // The client closed the connection, before or in the middle of a request.
  if (error == http::error::end_of_stream || error == http::error::partial_message) {
    return std::nullopt;
  }
  // Comparing categories catches the remaining HTTP parser errors without listing them; socket
  // errors belong to other categories.
  if (error.category() == http::make_error_code(http::error::bad_target).category()) return 400;
  return std::nullopt;  // a socket error
}

ParsedHead parseRequestHead(std::string_view bytes, const HeadLimits& limits) {
  RequestParser parser;
  applyLimits(parser, limits);
  // Makes put() stop after the head instead of going on into the body.
  parser.eager(false);
  ParsedHead parsed;
  boost::system::error_code error;
  parsed.consumed = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
  // The head is still incomplete, so neither a request nor a refusal is set.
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

}  // namespace orvo
