// Range requests on static files ("Range: bytes=0-99,200-"): which parts of a file to send.
// A request gets what it asks for only when it asks sensibly: a few ranges that do not
// overlap; otherwise it gets the whole file, as a client that sent no Range would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvo {

struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;  // inclusive
  uint64_t size() const { return last - first + 1; }
};

struct RangePlan {
  enum class Answer {
    kWhole,          // 200 with the whole file
    kPartial,        // 206 with `ranges`, in the order asked
    kUnsatisfiable,  // 416: every range starts beyond the end of the file
  };
  Answer answer = Answer::kWhole;
  std::vector<ByteRange> ranges;
};

// What to send of a file of `size` bytes for the Range header value `header`. The whole file
// when the header is not a well-formed "bytes=" list, names more than `maxRanges` ranges,
// or names satisfiable ranges that overlap. Ranges that start beyond the end are left out;
// a range's end beyond the file is cut at the file's end.
RangePlan planRanges(std::string_view header, uint64_t size, size_t maxRanges = 8);

}  // namespace orvo
