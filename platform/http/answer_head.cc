// Writing an answer's head into one string, so that head and body leave in one send.
#include "platform/http/answer_head.h"

#include <charconv>

namespace orvo {

std::string answerHead(const HttpResponse& answer) {
  std::string_view reason = asView(answer.reason());
  size_t size = 16 + reason.size();
  for (const auto& field : answer) size += field.name_string().size() + field.value().size() + 4;
  std::string head;
  head.reserve(size);
  const unsigned version = answer.version();
  const unsigned status = answer.result_int() % 1000;  // three digits, as the status line has
  auto digit = [](unsigned value) { return static_cast<char>('0' + value % 10); };
  char line[] = "HTTP/1.1 200 ";
  line[5] = digit(version / 10);
  line[7] = digit(version);
  line[9] = digit(status / 100);
  line[10] = digit(status / 10);
  line[11] = digit(status);
  head.append(line, sizeof line - 1);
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
