// The answer for a static file under the web root: the file with its type, one or more byte
// ranges of it when the request asks for them sensibly (see byte_ranges.h), 404 when the path
// names no servable file.
#pragma once

#include <string_view>

#include "platform/http/http_message.h"
#include "platform/http/static_file_cache.h"

namespace orvo {

// For the percent-decoded path `path` of `request` (GET or HEAD). Safe from several threads.
HttpResponse staticFileAnswer(StaticFileCache& files, std::string_view path,
                              const HttpRequest& request);

}  // namespace orvo
