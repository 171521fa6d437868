// Where a request comes from, as far as the host can tell: the client's address (the peer's,
// or behind a trusted proxy the one the proxy names), whether the client used HTTPS, and
// whether a browser sent it from another site's page.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/http/http_message.h"

namespace orvo {

// `addresses` as the pages see them: when the peer is one of `trustedProxies`, the remote
// address becomes the last address of the request's X-Forwarded-For (when it has one) and
// `secure` is set when its X-Forwarded-Proto is "https". Other peers' headers are ignored.
ConnectionAddresses clientAddresses(const HttpRequest& request, ConnectionAddresses addresses,
                                    std::span<const std::string> trustedProxies);

// True when the request's Origin header, or without one its Referer, names another host (and
// port) than its Host header. A request with neither header (scripts, old browsers) is not
// from another site; an Origin of "null" or one that cannot be read is.
bool fromAnotherSite(const HttpRequest& request);

// The host and port of an absolute URL ("http://a.example:8080/x" gives "a.example:8080"),
// lower-cased; "" when `url` is not an absolute http(s) URL.
std::string urlAuthority(std::string_view url);

}  // namespace orvo
