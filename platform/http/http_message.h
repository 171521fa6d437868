// The request and answer types the HTTP host passes between its parts (Boost.Beast messages
// with the whole body in a string), and the addresses of the connection a request came on.
#pragma once

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>
#include <string_view>

namespace orvo {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

struct ConnectionAddresses {
  std::string remoteAddress;
  int remotePort = 0;
  std::string localAddress;
  int localPort = 0;
  bool secure = false;  // the client used HTTPS (to a trusted proxy in front of the host)
};

// Beast's string view as the standard one.
inline std::string_view asView(boost::beast::string_view text) {
  return {text.data(), text.size()};
}

// The value of header `name` ("" when absent). Several headers of that name are joined with
// ", ", as a header sent once with the values listed would be.
std::string headerValue(const HttpRequest& request, std::string_view name);

// "HTTP/1.1" or "HTTP/1.0".
std::string protocolName(const HttpRequest& request);

}  // namespace orvo
