// The number-formatting floor of a renderer: the numbers one chart's markup holds, read back
// from the markup, and the cost of writing exactly those numbers in the number text form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::bench {

// The numbers a renderer wrote into `markup` in the number text form, in order: positions and
// sizes ("12.5px", "20pt"), line end points, label and value bodies that are a whole number
// ("<td align='center'>12</td>"), pie sector angles, and the value and percentage in a pie
// legend or leader ("(12)33.33%", the percentage read as the number 33.33). Fixed template
// digits (ids, z-indexes, colours, "inset='0px,...'", "100%"), stroke weights given as text
// and texts that merely contain digits are not numbers written by the renderer.
std::vector<double> writtenNumbers(std::string_view markup);

// Appends the same numbers a chart writes into a page-like buffer: a std::string that starts
// empty every `callsPerPage` calls, as a page does, and grows with every call.
class NumberFloor {
 public:
  NumberFloor(std::vector<double> numbers, int64_t callsPerPage);

  // One call: every number appended in the number text form.
  void call();
  size_t count() const { return numbers_.size(); }

 private:
  std::vector<double> numbers_;
  int64_t callsPerPage_;
  int64_t callsLeft_ = 0;
  std::string buffer_;
};

}  // namespace orvo::bench
