// Answers every part of the host sends: error answers with a short text, and the last touches
// every answer gets before it leaves (compression, HEAD, length).
#pragma once

#include "platform/http/http_message.h"

namespace orvo {

// An answer of `status` whose body is "<status> <reason>\n" in text/plain, e.g.
// "404 Not Found\n".
HttpResponse errorAnswer(int status, unsigned version = 11);

// Makes `answer` ready to send for `request`: the body compressed with gzip when the client
// accepts it and the type is worth it (never for 206 or a body already encoded), the body
// left out for HEAD while Content-Length still tells its size, and keep-alive as the request
// asks unless `closing`. An answer without a body of its own to a status of 400 or more gets
// the error text of errorAnswer.
void finishAnswer(HttpResponse& answer, const HttpRequest& request, bool closing);

}  // namespace orvo
