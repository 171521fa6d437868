// MarkupText: appends the markup of one element to the end of a std::string through a write
// pointer, without a call and a length check per piece. Room is claimed ahead in steps (the
// string grows by zero bytes, in its reserved capacity where it has one); settle() cuts the
// string back to what was written. Between start() and settle() the string's size includes
// the claimed room: nothing else may read or change the string in between.
//
// One per writer; not to be used from several threads at once.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/number_text.h"

namespace orvo {

class MarkupText {
 public:
  MarkupText() = default;
  // Settles the text (see settle()).
  ~MarkupText() { settle(); }
  MarkupText(const MarkupText&) = delete;
  MarkupText& operator=(const MarkupText&) = delete;

  // Appends from the end of `text` on, which must outlive the appending; settles a text
  // started before.
  void start(std::string& text);
  // Cuts the text back to what was written and ends appending. Nothing when not started.
  void settle();
  // Ends appending without touching the text (which the caller cuts back itself).
  void abandon() { text_ = nullptr; }

  MarkupText& operator+=(std::string_view piece) {
    append(piece.data(), piece.size());
    return *this;
  }
  MarkupText& operator+=(char c) {
    claim(1);
    *at_++ = c;
    return *this;
  }
  void append(const char* data, size_t size) {
    claim(size);
    std::memcpy(at_, data, size);
    at_ += size;
  }
  // The number text form of x.
  void appendNumber(double x) {
    if (static_cast<size_t>(end_ - at_) < kNumberTextCapacity) return appendNumberAside(x);
    at_ = writeNumberText(at_, x);
  }

  // The size the text has once settled.
  size_t size() const { return text_ ? static_cast<size_t>(at_ - text_->data()) : 0; }
  // What was written from `from` (a size() taken before) on.
  std::string_view since(size_t from) const {
    return {text_->data() + from, static_cast<size_t>(at_ - text_->data()) - from};
  }

 private:
  void claim(size_t bytes) {
    if (static_cast<size_t>(end_ - at_) < bytes) grow(bytes);
  }
  void grow(size_t bytes);
  // A number written aside first, when the claimed room may be too small for the longest.
  void appendNumberAside(double x);

  std::string* text_ = nullptr;
  char* at_ = nullptr;   // the end of what was written
  char* end_ = nullptr;  // the end of the claimed room
};

inline void appendNumberText(MarkupText& out, double x) { out.appendNumber(x); }

}  // namespace orvo
