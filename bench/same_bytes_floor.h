// The same-bytes floor of a renderer: the whole page one chart call writes, rebuilt from its
// template pieces and its numbers with std::to_chars into one reused buffer. The numbers are
// those writtenNumberSpans finds; every other byte is a template piece copied as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::bench {

class SameBytesFloor {
 public:
  // Splits `page` into pieces and numbers. Throws std::runtime_error when writing them back
  // does not give `page` byte for byte.
  explicit SameBytesFloor(std::string_view page);

  // One call: the buffer cleared (its capacity kept) and the page written into it again.
  void call();
  const std::string& output() const { return buffer_; }
  size_t numberCount() const;

 private:
  // A template piece followed by a number (or by nothing, for the last piece).
  struct Step {
    std::string_view piece;
    double number = 0;
    int decimals = -1;  // -1: shortest text; 2: a percentage's two decimals
    bool hasNumber = false;
  };

  std::string page_;  // owns the bytes the pieces view
  std::vector<Step> steps_;
  std::string buffer_;
};

}  // namespace orvo::bench
