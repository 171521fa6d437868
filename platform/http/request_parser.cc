// The request parser's limits on fields, and the errors it reports itself.
#include "platform/http/request_parser.h"

#include <stdexcept>
#include <string>

namespace orvo {

namespace {

// Boost keeps error_category's destructor protected and non-virtual by design (a category is a
// static object, never deleted through the base); g++'s -Wnon-virtual-dtor counts a protected
// destructor as reachable and would flag every category derived from it, so the check is off
// for this one class.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RequestErrorCategory final : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "orvo.request"; }
  std::string message(int value) const override {
    switch (static_cast<RequestError>(value)) {
      case RequestError::kTooManyFields:
        return "too many header and trailer lines";
      case RequestError::kFieldTooLarge:
        return "a header or trailer field too large";
      case RequestError::kTrailerTooLarge:
        return "a trailer too large";
      case RequestError::kChunkLineTooLarge:
        return "a chunk-size line too large";
    }
    return "a request that cannot be read";
  }
};
#pragma GCC diagnostic pop

}  // namespace

boost::system::error_code make_error_code(RequestError error) {
  static const RequestErrorCategory category;
  return {static_cast<int>(error), category};
}

RequestParser::RequestParser(const HeadLimits& limits) : lineLimit_(limits.headerLines) {
  header_limit(static_cast<std::uint32_t>(limits.headBytes));
  body_limit(limits.bodyBytes);
}

void RequestParser::on_field_impl(boost::beast::http::field name,
                                  boost::beast::string_view nameText,
                                  boost::beast::string_view value,
                                  boost::system::error_code& error) {
  if (++fields_ > lineLimit_) {
    error = RequestError::kTooManyFields;
    return;
  }
  try {
    get().insert(name, nameText, value);
  } catch (const std::length_error&) {
    error = RequestError::kFieldTooLarge;
  }
}

}  // namespace orvo
