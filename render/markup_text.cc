// MarkupText: moving the assembled markup into its text.
#include "render/markup_text.h"

#include "platform/page_bounds.h"

namespace orvo {

void MarkupText::start(std::string& text) {
  settle();
  // Drawing is bounded by the page's deadline as reading is: looked at every few hundred
  // elements, before the next one begins.
  if (++started_ % kElementsBetweenClockLooks == 0) checkPageTime();
  text_ = &text;
  at_ = buffer_;
}

void MarkupText::settle() {
  if (!text_) return;
  flush();
  text_ = nullptr;
}

void MarkupText::abandon() {
  text_ = nullptr;
  at_ = buffer_;
}

void MarkupText::flush() {
  if (text_ && at_ != buffer_) text_->append(buffer_, assembled());
  at_ = buffer_;
}

void MarkupText::appendLong(const char* data, size_t size) {
  flush();
  if (size <= kCapacity) {
    std::memcpy(at_, data, size);
    at_ += size;
    return;
  }
  text_->append(data, size);
}

std::string_view MarkupText::since(size_t from) {
  flush();
  return std::string_view(*text_).substr(from);
}

}  // namespace orvo
