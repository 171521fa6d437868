// Client address behind a trusted proxy, and the same-site test of a browser's request.
#include "platform/http/request_origin.h"

#include <algorithm>
#include <boost/beast/http/field.hpp>

#include "platform/text.h"

namespace orvo {

namespace http = boost::beast::http;

namespace {

// Works out the client's address and scheme from proxy headers, and compares the site a browser
// names with the one it asked for. clientAddresses changes a copy of the connection's addresses
// and returns it. fromAnotherSite reduces Origin or Referer to an authority through urlAuthority
// and compares that with Host, both lower-cased.
std::string_view trimmed(std::string_view s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// The value of `field`, nullptr-like empty view when absent; `present` tells which.
std::string_view header(const HttpRequest& request, http::field field, bool& present) {
  auto it = request.find(field);
  present = it != request.end();
  return present ? asView(it->value()) : std::string_view();
}

}  // namespace

ConnectionAddresses clientAddresses(const HttpRequest& request, ConnectionAddresses addresses,
                                    std::span<const std::string> trustedProxies) {
  // The peer's address must equal a list entry character for character.
  const bool trusted = std::find(trustedProxies.begin(), trustedProxies.end(),
                                 addresses.remoteAddress) != trustedProxies.end();
  if (!trusted) return addresses;
  auto forwardedFor = request.find("X-Forwarded-For");
  if (forwardedFor != request.end()) {
    std::string_view forwarded = asView(forwardedFor->value());
    size_t comma = forwarded.rfind(',');
    std::string_view last =
        trimmed(comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1));
    if (!last.empty()) addresses.remoteAddress = std::string(last);
  }
  auto proto = request.find("X-Forwarded-Proto");
  // Overwrites the incoming value: without the header, secure becomes false.
  addresses.secure =
      proto != request.end() && equalsNoCase(trimmed(asView(proto->value())), "https");
  return addresses;
}

std::string urlAuthority(std::string_view url) {
  // Lower-casing first lets the scheme match in any case and makes the result comparable with a
  // lower-cased Host.
  std::string lower = lowerText(url);
  std::string_view rest = lower;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (rest.starts_with(scheme)) {
      rest.remove_prefix(scheme.size());
      // When nothing follows the authority, end is npos and the substr below takes the whole rest.
      size_t end = rest.find_first_of("/?#");
      std::string_view authority = rest.substr(0, end);
      // user information never names the host
      if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
      }
      return std::string(authority);
    }
  }
  return "";
}

bool fromAnotherSite(const HttpRequest& request) {
  bool hasOrigin = false, hasReferer = false, hasHost = false;
  std::string_view origin = header(request, http::field::origin, hasOrigin);
  std::string_view referer = header(request, http::field::referer, hasReferer);
  if (!hasOrigin && !hasReferer) return false;
  std::string host = lowerText(trimmed(header(request, http::field::host, hasHost)));
  // Origin wins when both are present, even if it is "null", which yields an empty name and so
  // counts as another site.
  std::string named = urlAuthority(trimmed(hasOrigin ? origin : referer));
  return named.empty() || named != host;
}

}  // namespace orvo
