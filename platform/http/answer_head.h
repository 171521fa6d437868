// The bytes of an answer's head as they go on the wire: the status line, the header lines in
// their order, and the empty line.
#pragma once

#include <string>

#include "platform/http/http_message.h"

namespace orvo {

// "HTTP/1.1 200 OK\r\n" (the answer's version, status and reason, the standard reason when it
// has none of its own), then "Name: value\r\n" for every header as stored, then "\r\n". The
// body follows these bytes unchanged. Safe from several threads at once on different answers.
std::string answerHead(const HttpResponse& answer);

}  // namespace orvo
