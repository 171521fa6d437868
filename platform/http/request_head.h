// The limits on a request before its body is read, and how the host answers a request it
// could not read. The same parser settings serve the connections and the fuzz target.
#pragma once

#include <boost/beast/http/parser.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/http/http_message.h"

namespace orvo {

struct HeadLimits {
  size_t headBytes = 64 << 10;  // request line and header lines together
  size_t headerLines = 100;
  size_t targetBytes = 8 << 10;
  size_t bodyBytes = 1 << 20;  // whatever the framing
};

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Sets the head and body limits on a fresh parser.
void applyLimits(RequestParser& parser, const HeadLimits& limits);

// The status a request whose head was read is refused with before its body is read: 414 for
// a longer target, 431 for more header lines; nullopt when it may go on.
std::optional<int> refusalOfHead(const HttpRequest& head, const HeadLimits& limits);

// The status to answer a request that could not be read with: 413 for a body over the limit
// (also one announced by Content-Length), 431 for a head over the limit, 400 for anything
// malformed; nullopt when there is nobody to answer: the client closed or reset the
// connection, or a deadline passed (the connection is closed then, as a client that lets a
// deadline pass shows no sign of reading an answer).
std::optional<int> statusForReadError(const boost::system::error_code& error);

struct ParsedHead {
  std::optional<HttpRequest> request;  // the head, when it was read whole and accepted
  std::optional<int> refusal;          // else the status it is refused with, if any
  size_t consumed = 0;                 // bytes of the input the head took
};

// Reads one request head from `bytes` as a connection does (body not read): the request, or
// the refusal a connection would answer with. For tests and the fuzz target.
ParsedHead parseRequestHead(std::string_view bytes, const HeadLimits& limits);

}  // namespace orvo
