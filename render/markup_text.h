// MarkupText: assembles the markup of one element in a buffer of its own through a write
// pointer, without a call and a length check per piece, and appends it to its text in one go
// when the element is settled (or whenever the buffer fills up).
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

  // Appends to the end of `text`, which must outlive the appending; settles a text started
  // before. Every few hundred elements, first looks at the current page's deadline and
  // raises its error when it has passed (platform/page_bounds.h), starting nothing.
  void start(std::string& text);
  // Appends what is assembled to the text and ends appending. Nothing when not started.
  void settle();
  // Ends appending and drops what is assembled and not yet in the text.
  void abandon();
  // Whether a text is being appended to (between start() and settle() or abandon()).
  bool started() const { return text_ != nullptr; }

  MarkupText& operator+=(std::string_view piece) {
    append(piece.data(), piece.size());
    return *this;
  }
  MarkupText& operator+=(char c) {
    if (at_ == end()) flush();
    *at_++ = c;
    return *this;
  }
  void append(const char* data, size_t size) {
    if (static_cast<size_t>(end() - at_) < size) return appendLong(data, size);
    copyShort(at_, data, size);
    at_ += size;
  }
  // The number text form of x.
  void appendNumber(double x) {
    if (static_cast<size_t>(end() - at_) < kNumberTextCapacity) flush();
    at_ = writeNumberText(at_, x);
  }

  // The size the text has once settled.
  size_t size() const { return text_ ? text_->size() + assembled() : 0; }
  // What was written from `from` (a size() taken before) on.
  std::string_view since(size_t from);

 private:
  static constexpr size_t kCapacity = 4096;
  char* end() { return buffer_ + kCapacity; }
  size_t assembled() const { return static_cast<size_t>(at_ - buffer_); }
  // Moves what is assembled into the text.
  void flush();
  // A piece longer than the room left.
  void appendLong(const char* data, size_t size);
  // Copies `size` bytes; the short pieces most elements are made of (a number, a quote, an
  // attribute's name) with two overlapping moves instead of a call. Nothing for 0 bytes (an
  // empty view may have no data at all).
  static void copyShort(char* to, const char* from, size_t size) {
    if (size > 16) {
      std::memcpy(to, from, size);
    } else if (size >= 8) {
      copyOverlapping<8>(to, from, size);
    } else if (size >= 4) {
      copyOverlapping<4>(to, from, size);
    } else if (size >= 2) {
      copyOverlapping<2>(to, from, size);
    } else if (size == 1) {
      *to = *from;
    }
  }
  // The first and the last `Word` bytes of a piece of Word to 2 * Word bytes.
  template <size_t Word>
  static void copyOverlapping(char* to, const char* from, size_t size) {
    char head[Word], tail[Word];
    std::memcpy(head, from, Word);
    std::memcpy(tail, from + size - Word, Word);
    std::memcpy(to, head, Word);
    std::memcpy(to + size - Word, tail, Word);
  }

  static constexpr unsigned kElementsBetweenClockLooks = 256;

  std::string* text_ = nullptr;
  unsigned started_ = 0;  // elements started, for the looks at the clock
  char* at_ = buffer_;    // the end of what is assembled
  char buffer_[kCapacity];
};

inline void appendNumberText(MarkupText& out, double x) { out.appendNumber(x); }

}  // namespace orvo
