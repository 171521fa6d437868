// MarkupText: claiming room ahead and settling the length.
#include "render/markup_text.h"

#include <algorithm>

namespace orvo {
namespace {

// Room claimed at least at a time: a few elements, so that a claim (which zeroes its bytes)
// stays within the cache lines about to be written.
constexpr size_t kClaimStep = 1024;

}  // namespace

void MarkupText::start(std::string& text) {
  settle();
  text_ = &text;
  at_ = end_ = text.data() + text.size();
}

void MarkupText::settle() {
  if (!text_) return;
  text_->resize(size());
  text_ = nullptr;
  at_ = end_ = nullptr;
}

void MarkupText::grow(size_t bytes) {
  const size_t written = size();
  // Within the capacity the text has (the room a writer reserved for its elements), else one
  // step beyond what is asked for.
  size_t claimed = std::max(bytes, kClaimStep);
  const size_t spare = text_->capacity() - written;
  if (spare >= bytes) claimed = std::min(claimed, spare);
  text_->resize(written + claimed);
  at_ = text_->data() + written;
  end_ = text_->data() + text_->size();
}

void MarkupText::appendNumberAside(double x) {
  char text[kNumberTextCapacity];
  append(text, static_cast<size_t>(writeNumberText(text, x) - text));
}

}  // namespace orvo
