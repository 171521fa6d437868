// The default appending of a Response: elements kept in the response and handed to write().
#include "platform/host.h"

#include <algorithm>

namespace orvo {

void Response::writeAppended() {
  if (appended_.empty()) return;
  // Emptied also when write() raises: what it refused is not written again.
  struct Emptied {
    std::string& text;
    ~Emptied() { text.clear(); }
  } emptied{appended_};
  write(appended_);
}

void Response::endAppend(size_t start) {
  (void)start;  // the whole text is the element unless it is held
  if (!holding_) writeAppended();
}

void Response::releaseAppended() {
  holding_ = false;
  writeAppended();
}

void Response::insert(size_t at, std::span<const std::string_view> texts) {
  at = std::min(at, appended_.size());
  for (std::string_view text : texts) {
    appended_.insert(at, text);
    at += text.size();
  }
}

}  // namespace orvo
