// The address a host listens on, written "HOST:PORT" ("[::1]:8080" for an IPv6 literal).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvo {

struct ListenAddress {
  std::string host;
  int port = 0;  // 0: any free port
};

// nullopt unless `text` is HOST:PORT with a non-empty host and a port 0..65535.
std::optional<ListenAddress> parseListenAddress(std::string_view text);

// "HOST:PORT", with brackets around an IPv6 literal.
std::string formatListenAddress(const ListenAddress& address);

}  // namespace orvo
