// From an HTTP request to the page's query, form and server variables.
#include "platform/http/page_request.h"

#include <cctype>
#include <iterator>

#include "platform/text.h"

namespace orvo {

namespace {

// The host name of a Host header value ("example.com:8080" -> "example.com", "[::1]:80" ->
// "[::1]").
std::string hostName(std::string_view hostHeader) {
  // An IPv6 literal has colons of its own, so a bracketed host is cut after its ']' and not at the
  // first ':'.
  if (hostHeader.starts_with('[')) {
    size_t close = hostHeader.find(']');
    // Without a closing bracket the whole value is kept: npos + 1 would wrap to 0 and give an
    // empty name.
    return std::string(hostHeader.substr(0, close == std::string_view::npos ? close : close + 1));
  }
  return std::string(hostHeader.substr(0, hostHeader.find(':')));
}

// "User-Agent" -> "HTTP_USER_AGENT".
std::string headerVariable(std::string_view header) {
  std::string name = "HTTP_";
  for (char c : header) {
    // The cast comes first because std::toupper is undefined for negative values, which a plain
    // char of 0x80 or above may have.
    name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

}  // namespace

bool isUrlencodedForm(const HttpRequest& request) {
  std::string type = lowerText(headerValue(request, "Content-Type"));
  return type.starts_with("application/x-www-form-urlencoded");
}

std::shared_ptr<PageRequest> makePageRequest(const HttpRequest& request,
                                            const ConnectionAddresses& addresses,
                                            PageCharset charset) {
  // The query is decoded whatever the method, so a POST can carry both a query and a form.
  KeyValues query = decodeFields(queryPart(asView(request.target())), charset);
  KeyValues form;
  if (request.method() == boost::beast::http::verb::post && isUrlencodedForm(request)) {
    form = decodeFields(request.body(), charset);
  }
  return std::make_shared<PageRequest>(std::move(query), std::move(form),
                                      serverVariables(request, addresses, charset));
}

KeyValues serverVariables(const HttpRequest& request, const ConnectionAddresses& addresses,
                          PageCharset charset) {
  auto text = [&](std::string_view bytes) { return textFromCharset(bytes, charset); };
  std::string_view target = asView(request.target());
  // Escapes are undone before the charset conversion, since one multi-byte character can be spread
  // over several escapes and converts only as whole bytes.
  std::string path = text(percentDecode(pathPart(target), false));
  std::string host = headerValue(request, "Host");
  KeyValues variables;
  // The number of add() calls before the header loop. It only sizes the reservation, together with
  // one entry per header line.
  constexpr size_t kFixedVariables = 15;
  variables.reserve(kFixedVariables +
                    static_cast<size_t>(std::distance(request.begin(), request.end())));
  variables.add("REQUEST_METHOD", std::string(asView(request.method_string())));
  variables.add("URL", path);
  variables.add("PATH_INFO", path);
  variables.add("SCRIPT_NAME", path);
  // Unlike the path, the query keeps its escapes, so an escaped '&' or '=' can still be told from
  // a separator.
  variables.add("QUERY_STRING", text(queryPart(target)));
  // A request without a Host value gets the address it arrived on as its server name.
  variables.add("SERVER_NAME", text(host.empty() ? addresses.localAddress : hostName(host)));
  variables.add("SERVER_PORT", std::to_string(addresses.localPort));
  variables.add("SERVER_PROTOCOL", protocolName(request));
  variables.add("REMOTE_ADDR", addresses.remoteAddress);
  variables.add("REMOTE_HOST", addresses.remoteAddress);
  variables.add("REMOTE_PORT", std::to_string(addresses.remotePort));
  variables.add("LOCAL_ADDR", addresses.localAddress);
  variables.add("CONTENT_TYPE", text(headerValue(request, "Content-Type")));
  variables.add("CONTENT_LENGTH", headerValue(request, "Content-Length"));
  variables.add("HTTPS", "off");
  // The HTTP_ prefix keeps names chosen by the client apart from the fixed ones above: a header
  // "Remote-Addr" becomes HTTP_REMOTE_ADDR and leaves REMOTE_ADDR alone.
  for (const auto& field : request) {
    variables.add(headerVariable(asView(field.name_string())), text(asView(field.value())));
  }
  return variables;
}

}  // namespace orvo
