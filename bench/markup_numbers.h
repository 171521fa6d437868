// The numbers one chart's markup holds, read back from the markup with their places.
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

// Where one written number stands in the markup, and its value.
struct NumberSpan {
  size_t offset = 0;
  size_t length = 0;
  double value = 0;
};

// The same numbers with their places, in order.
std::vector<NumberSpan> writtenNumberSpans(std::string_view markup);

// The numbers an SVG writer wrote into `markup` (a chart's <svg> on its page, or a standalone
// SVG document), with their places, in order: every number in the values of the attributes
// that hold positions, sizes, point lists, paths, view boxes, transforms, stroke widths and
// dashes (an arc's three flags left out), in the style's lengths, and in the texts of labels
// and tooltips that stand as numbers ("12", "(12)33.33%", "一月: 45"). Fixed template values
// are not numbers written: a label text's own placement ("3", "50%", "-3"), the size of a
// point marker, a dot or a swatch, gradient stops and directions, ids, colours and anything
// followed by "%" in an attribute.
std::vector<NumberSpan> svgNumberSpans(std::string_view markup);

}  // namespace orvo::bench
