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
  const char line[] = {'H', 'T', 'T', 'P', '/',
                       static_cast<char>('0' + version / 10 % 10), '.',
                       static_cast<char>('0' + version % 10), ' ',
                       static_cast<char>('0' + status / 100), static_cast<char>('0' + status / 10 % 10),
                       static_cast<char>('0' + status % 10), ' '};
  head.append(line, sizeof line);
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
