// The page's Request built from an HTTP request: the query string, the urlencoded form and
// the server variables, all as UTF-8 text.
#pragma once

#include <memory>

#include "platform/http/form_decoding.h"
#include "platform/http/http_message.h"
#include "platform/page_objects.h"

namespace orvo {

// True when the request's body is an urlencoded form.
bool isUrlencodedForm(const HttpRequest& request);

// The request's body becomes the form only when the request is an urlencoded POST. Query and
// form are kept apart (Request(key) reads the query first).
std::shared_ptr<PageRequest> makePageRequest(const HttpRequest& request,
                                            const ConnectionAddresses& addresses,
                                            PageCharset charset);

// The server variables of a request: REQUEST_METHOD, URL, PATH_INFO, SCRIPT_NAME,
// QUERY_STRING (as sent), SERVER_NAME, SERVER_PORT, SERVER_PROTOCOL, REMOTE_ADDR,
// REMOTE_PORT, LOCAL_ADDR, CONTENT_TYPE, CONTENT_LENGTH, HTTPS, and HTTP_<NAME> for every
// header (HTTP_USER_AGENT, HTTP_HOST, HTTP_REFERER, ...).
KeyValues serverVariables(const HttpRequest& request, const ConnectionAddresses& addresses,
                          PageCharset charset);

}  // namespace orvo
