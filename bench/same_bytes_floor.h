// The same-bytes floor of a renderer: the whole page one chart call writes, rebuilt from its
// template pieces and its numbers with std::to_chars. The numbers are those a reader of the
// markup finds (markup_numbers.h: writtenNumberSpans for VML, svgNumberSpans for SVG); every
// other byte is a template piece copied as it is.
//
// Two ways of writing it: call(), the floor, copies the pieces and converts the numbers in
// place into a kept buffer of the page's size; callPlain() is the plain way one would write
// it first, appending each piece and each number's text to a kept std::string. The floor must
// not be slower than the plain way (render_bench measures the two side by side).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/markup_numbers.h"

namespace orvo::bench {

class SameBytesFloor {
 public:
  // Splits `page` into pieces and the numbers at `spans` (in order). A number to_chars does
  // not write back as it stands (grouped digits, a leading zero) stays part of a piece.
  // Throws std::runtime_error when either way of writing them back does not give `page`
  // byte for byte.
  SameBytesFloor(std::string_view page, const std::vector<NumberSpan>& spans);

  // One call: the page written again into the kept buffer.
  void call();
  // One call the plain way: the kept string cleared (its capacity kept) and appended to.
  void callPlain();
  // One call as call(), into a buffer of its own made for the call and freed after it: what
  // the floor costs when its memory is new, as a page's text was before the host handed it
  // back for the next page (informative; the floor is call()).
  void callIntoNewMemory() const;
  std::string_view output() const { return {buffer_.get(), size_}; }
  const std::string& plainOutput() const { return plain_; }
  size_t numberCount() const;

 private:
  // A template piece followed by a number (or by nothing, for the last piece).
  struct Step {
    uint32_t pieceAt = 0;  // in page_
    uint32_t pieceSize = 0;
    double number = 0;
    int decimals = -1;  // -1: shortest text; 2: a percentage's two decimals
    bool hasNumber = false;
  };

  std::string page_;  // the bytes the pieces are copied from
  std::vector<Step> steps_;
  std::unique_ptr<char[]> buffer_;  // room for the page and one number more
  size_t size_ = 0;
  std::string plain_;
};

}  // namespace orvo::bench
