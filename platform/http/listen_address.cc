// Parsing and writing HOST:PORT.
#include "platform/http/listen_address.h"

#include <charconv>

namespace orvo {

std::optional<ListenAddress> parseListenAddress(std::string_view text) {
  // The last colon separates the port, so "[::1]:8080" splits into "[::1]" and "8080".
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  std::string_view port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;  // an IPv6 literal needs its brackets
  }
  // Checked after the brackets are removed, so "[]:80" is refused as well. Five characters at most
  // also keep the number well within an int.
  if (host.empty() || port.empty() || port.size() > 5) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The end check refuses trailing characters as in "80x"; from_chars accepts a minus sign, hence
  // the test below zero.
  if (ec != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) {
    return std::nullopt;
  }
  return ListenAddress{std::string(host), value};
}

std::string formatListenAddress(const ListenAddress& address) {
  // The parsed host has lost its brackets, so a colon in it is what marks an IPv6 literal.
  bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace orvo
