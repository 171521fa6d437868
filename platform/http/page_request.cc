// From an HTTP request to the page's query, form and server variables.
#include "platform/http/page_request.h"

#include <cctype>

#include "platform/text.h"

namespace orvo {

namespace {

// The host name of a Host header value ("example.com:8080" -> "example.com", "[::1]:80" ->
// "[::1]").
std::string hostName(std::string_view hostHeader) {
  if (hostHeader.starts_with('[')) {
    size_t close = hostHeader.find(']');
    return std::string(hostHeader.substr(0, close == std::string_view::npos ? close : close + 1));
  }
  return std::string(hostHeader.substr(0, hostHeader.find(':')));
}

// "User-Agent" -> "HTTP_USER_AGENT".
std::string headerVariable(std::string_view header) {
  std::string name = "HTTP_";
  for (char c : header) {
    name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

// The library files the connection's addresses among the headers; they are not headers the
// client sent.
bool isLibraryHeader(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

}  // namespace

bool isUrlencodedForm(const httplib::Request& request) {
  std::string type = lowerText(request.get_header_value("Content-Type"));
  return type.starts_with("application/x-www-form-urlencoded");
}

std::shared_ptr<MemRequest> makePageRequest(const httplib::Request& request, std::string_view body,
                                            PageCharset charset) {
  KeyValues query = decodeFields(queryPart(request.target), charset);
  KeyValues form;
  if (request.method == "POST" && isUrlencodedForm(request)) form = decodeFields(body, charset);
  return std::make_shared<MemRequest>(std::move(query), std::move(form),
                                      serverVariables(request, charset));
}

KeyValues serverVariables(const httplib::Request& request, PageCharset charset) {
  auto text = [&](std::string_view bytes) { return textFromCharset(bytes, charset); };
  std::string path = text(percentDecode(pathPart(request.target), false));
  std::string host = request.get_header_value("Host");
  KeyValues variables;
  variables.add("REQUEST_METHOD", request.method);
  variables.add("URL", path);
  variables.add("PATH_INFO", path);
  variables.add("SCRIPT_NAME", path);
  variables.add("QUERY_STRING", text(queryPart(request.target)));
  variables.add("SERVER_NAME", text(host.empty() ? request.local_addr : hostName(host)));
  variables.add("SERVER_PORT", std::to_string(request.local_port));
  variables.add("SERVER_PROTOCOL", request.version);
  variables.add("REMOTE_ADDR", request.remote_addr);
  variables.add("REMOTE_HOST", request.remote_addr);
  variables.add("REMOTE_PORT", std::to_string(request.remote_port));
  variables.add("LOCAL_ADDR", request.local_addr);
  variables.add("CONTENT_TYPE", text(request.get_header_value("Content-Type")));
  variables.add("CONTENT_LENGTH", request.get_header_value("Content-Length"));
  variables.add("HTTPS", "off");
  for (const auto& [name, value] : request.headers) {
    if (isLibraryHeader(name)) continue;
    variables.add(headerVariable(name), text(value));
  }
  return variables;
}

}  // namespace orvo
