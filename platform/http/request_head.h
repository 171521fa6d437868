// The limits on a request as it is read, and how the host answers a request it could not
// read. The same parser, limits and read buffer bound serve the connections, the tests and the
// fuzz targets.
#pragma once

#include <boost/system/error_code.hpp>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/http/http_message.h"
#include "platform/http/request_parser.h"

namespace orvo {

// The most a connection's read buffer holds: the head limit. Body bytes leave the buffer as
// they are parsed, so only what the parser waits to see whole stays in it (a head, a chunk-size
// line, a trailer), and a full buffer is a part of the request beyond the head limit.
inline size_t readBufferLimit(const HeadLimits& limits) { return limits.headBytes; }

// The status a request whose head was read is refused with before its body is read: 414 for
// a longer target, 431 for more header lines; nullopt when it may go on.
std::optional<int> refusalOfHead(const HttpRequest& head, const HeadLimits& limits);

// The status to answer a request that could not be read with: 413 for a body over the limit
// (also one announced by Content-Length), 431 for a head, a trailer or a field over its limit,
// 400 for anything malformed (an overlong chunk-size line included); nullopt when there is
// nobody to answer: the client closed or reset the connection, or a deadline passed (the
// connection is closed then, as a client that lets a deadline pass shows no sign of reading an
// answer). `unread` is what the read buffer held when reading stopped: when the buffer was
// full it tells a trailer from a chunk-size line.
std::optional<int> statusForReadError(const boost::system::error_code& error,
                                      std::string_view unread = {});

struct ParsedHead {
  std::optional<HttpRequest> request;  // the head, when it was read whole and accepted
  std::optional<int> refusal;          // else the status it is refused with, if any
  size_t consumed = 0;                 // bytes of the input the head took
};

// Reads one request head from `bytes` as a connection does (body not read): the request, or
// the refusal a connection would answer with. For tests and the fuzz target.
ParsedHead parseRequestHead(std::string_view bytes, const HeadLimits& limits);

struct ParsedRequest {
  std::optional<HttpRequest> request;  // the whole request, body and trailer included
  std::optional<int> refusal;          // else the status it is refused with, if any
};

// Reads one whole request from `bytes` as a connection does, head and body, through a read
// buffer of readBufferLimit(limits), the bytes arriving `pieceBytes` at a time (at least 1):
// the request, or the refusal a connection would answer with; neither when the bytes end
// before the request does. For tests and the fuzz target.
ParsedRequest parseRequest(std::string_view bytes, const HeadLimits& limits, size_t pieceBytes);

}  // namespace orvo
