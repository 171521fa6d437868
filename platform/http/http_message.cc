// Reading headers of a request.
#include "platform/http/http_message.h"

namespace orvo {

std::string headerValue(const HttpRequest& request, std::string_view name) {
  std::string value;
  auto [begin, end] = request.equal_range(boost::beast::string_view(name.data(), name.size()));
  // Beast matches header names without regard to case and keeps repeats in order. An empty first
  // value adds no leading separator.
  for (auto it = begin; it != end; ++it) {
    if (!value.empty()) value += ", ";
    value.append(it->value().data(), it->value().size());
  }
  return value;
}

std::string protocolName(const HttpRequest& request) {
  // Beast holds the version as major * 10 + minor: 11 gives "HTTP/1.1".
  unsigned version = request.version();
  return "HTTP/" + std::to_string(version / 10) + "." + std::to_string(version % 10);
}

}  // namespace orvo
