// Writing an answer's head into one string, so that head and body leave in one send.
#include "platform/http/answer_head.h"

#include <cstdio>

namespace orvo {

std::string answerHead(const HttpResponse& answer) {
  std::string_view reason = asView(answer.reason());
  size_t size = 16 + reason.size();
  for (const auto& field : answer) size += field.name_string().size() + field.value().size() + 4;
  std::string head;
  head.reserve(size);
  char line[32];
  unsigned version = answer.version();
  int n = std::snprintf(line, sizeof line, "HTTP/%u.%u %03u ", version / 10, version % 10,
                        answer.result_int());
  head.append(line, static_cast<size_t>(n));
  head.append(reason);
  head += "\r\n";
  for (const auto& field : answer) {
    head.append(asView(field.name_string()));
    head += ": ";
    head.append(asView(field.value()));
    head += "\r\n";
  }
  head += "\r\n";
  return head;
}

}  // namespace orvo
