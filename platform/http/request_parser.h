// The parser of one request as the host reads it: Beast's request parser with the whole body
// in a string, held to the host's limits in every part of the request. The fields of the head
// and those of a chunked body's trailer count together against the line limit; a field the
// message cannot hold (the library throws for one of 64 KiB or more) is a read error, never an
// exception.
#pragma once

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <cstdint>

namespace orvo {

struct HeadLimits {
  // Request line and header lines together; also the trailer of a chunked body, and one
  // chunk-size line with its extensions.
  size_t headBytes = 64 << 10;
  size_t headerLines = 100;  // header and trailer lines together
  size_t targetBytes = 8 << 10;
  size_t bodyBytes = 1 << 20;  // whatever the framing
};

// Why the parser refused a request, beyond Beast's own errors.
enum class RequestError {
  kTooManyFields = 1,  // more header and trailer lines than the limit
  kFieldTooLarge,      // one field (name or value) larger than a message can hold
  kTrailerTooLarge,    // a trailer beyond the head's byte limit
  kChunkLineTooLarge,  // a chunk-size line (its extensions) beyond the head's byte limit
};
boost::system::error_code make_error_code(RequestError error);

// Not thread-safe; one parser reads one request (make a new one for the next).
class RequestParser : public boost::beast::http::request_parser<boost::beast::http::string_body> {
 public:
  // Sets Beast's head and body limits from `limits`; the line limit is kept here.
  explicit RequestParser(const HeadLimits& limits);

 private:
  void on_field_impl(boost::beast::http::field name, boost::beast::string_view nameText,
                     boost::beast::string_view value, boost::system::error_code& error) override;

  size_t lineLimit_;
  size_t fields_ = 0;  // of the head and the trailer
};

}  // namespace orvo

template <>
struct boost::system::is_error_code_enum<orvo::RequestError> : std::true_type {};
