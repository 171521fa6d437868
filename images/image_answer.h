// The answer of a chart image request: a status, a media type and the bytes, handed to the
// page's Response in one piece (Response::setStatus, setContentType, write).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/host.h"

namespace orvo {

struct ImageAnswer {
  int status = 200;
  std::string contentType;
  std::string body;
};

inline constexpr std::string_view kPlainTextType = "text/plain; charset=utf-8";

// An answer without an image: `text` (UTF-8) as text/plain with `status` (404, 422, ...).
inline ImageAnswer textAnswer(int status, std::string text) {
  return {status, std::string(kPlainTextType), std::move(text)};
}

// Sets the status and media type of `response` and writes the body.
inline void sendAnswer(Response& response, const ImageAnswer& answer) {
  response.setStatus(answer.status);
  response.setContentType(answer.contentType);
  response.write(answer.body);
}

}  // namespace orvo
