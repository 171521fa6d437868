// VmlWriter: the VML markup vocabulary of the bar, pie and line charts. Every fixed template
// of the chart markup lives here once; the renderers compute positions and call one method
// per element. The writer knows no geometry beyond the fixed sizes of its templates.
//
// Rules every method keeps:
//  - An element is assembled in one reused buffer and written with exactly one
//    Response::write, so an error raised while the caller computes an argument leaves only
//    the elements written before it.
//  - Numbers (positions, sizes, values, angles) are written in the number text form
//    (appendNumberText). Texts (colours, labels, titles, stroke weights) are written as
//    given, unescaped.
//  - Lengths are in pixels, `left`/`top` are page coordinates of the element's top-left
//    corner unless a method says it takes a centre.
//
// Which method draws what:
//   background            shaded plot area (bar, line)
//   plainLine, gridLine   axes and ticks; back wall and grid in "#69f" (bar, line)
//   openConditional       a lone "<!--[if gte vml 1]>" (bar scale labels)
//   label, labelBox, labelText
//                         text box of 18, 20 or 30 px height and its body aligned left,
//                         centre or right, optionally closing the conditional block
//   bar                   gradient bar with 3-D extrusion (bar styles "A" and "B")
//   segmentOpen, dash, segmentClose, marker
//                         one series segment with its dash element and point marker (line)
//   legendFrame, swatch   legend box and colour swatch (line, pie "A")
//   legendValueText       "(value)percent%" body of a pie legend value box
//   sector, dot, leaderLine, leaderText
//                         pie sector and the parts of a pie leader (pie "B")
//   title                 the chart title under the plot (all three)
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace orvo {

// A rectangle on the page, in pixels.
struct Box {
  double left;
  double top;
  double width;
  double height;
};

// Height of a label box: value and category labels, pie leader texts, legend rows.
inline constexpr double kLabelHeight = 18;
inline constexpr double kLeaderTextHeight = 20;
inline constexpr double kLegendRowHeight = 30;

// The placement of a plot background: its left edge is computed, while its top, width and
// height are the chart's arguments written as they stand (see drawPlotBackground).
struct BackgroundPlacement {
  double left;
  std::string_view top;
  std::string_view width;
  std::string_view height;
};

enum class Align { kLeft, kCenter, kRight };

// How a label body ends: after "</v:shape>", or also closing a conditional block opened by
// openConditional() ("<![endif]-->").
enum class LabelEnd { kShape, kShapeAndConditional };

// Whether the lines and the background are wrapped in "<!--[if gte vml 1]>" ...
// "<![endif]-->" (the bar chart) or written bare (the line chart).
enum class Wrapping { kConditional, kBare };

// The gradient of a bar: vertical bars (style "A") or horizontal bars (style "B").
enum class BarGradient { kVertical, kHorizontal };

class VmlWriter {
 public:
  // Writes into `response`, which must outlive the writer.
  VmlWriter(Response& response, Wrapping wrapping);
  VmlWriter(const VmlWriter&) = delete;
  VmlWriter& operator=(const VmlWriter&) = delete;

  // --- plot area and lines (wrapped or bare by the constructor's Wrapping) ---

  // Gradient-filled plot background, light blue, no stroke, behind everything (z-index -1).
  void background(const BackgroundPlacement& placement);
  // A line from (x1, y1) to (x2, y2) in the default stroke.
  void plainLine(double x1, double y1, double x2, double y2);
  // The same line in the grid colour "#69f".
  void gridLine(double x1, double y1, double x2, double y2);
  // "<!--[if gte vml 1]>" alone; the next label closes it with LabelEnd::kShapeAndConditional.
  void openConditional();

  // --- label boxes ---
  // A label box is a text shape (box.height is kLabelHeight, kLeaderTextHeight or
  // kLegendRowHeight) with a body: a one-cell table whose text is aligned by `align`.

  // Box and body in one write; `text` is a label text or a number.
  void label(const Box& box, Align align, std::string_view text, LabelEnd end = LabelEnd::kShape);
  void label(const Box& box, Align align, double number, LabelEnd end = LabelEnd::kShape);
  // Box and body as two elements, one write each (the line chart writes them separately).
  void labelBox(const Box& box);
  void labelText(Align align, std::string_view text, LabelEnd end = LabelEnd::kShape);
  void labelText(Align align, double number, LabelEnd end = LabelEnd::kShape);

  // --- bars ---

  // A bar filled with `strong` fading to `light`, extruded `thickness` points in `strong`.
  void bar(const Box& box, std::string_view strong, std::string_view light, double thickness,
           BarGradient gradient);

  // --- line chart series ---

  // Opening tag of a segment in the series colour and stroke weight (weight as given, e.g.
  // "1.5"). Follow it with dash() and segmentClose().
  void segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                   std::string_view weight);
  // The dash element of a line type code: 2 "1 1", 3 dash, 4 dashDot, 5 longDash,
  // 6 longDashDot, 7 longDashDotDot. Other codes (1 = solid) write nothing at all.
  void dash(double lineType);
  // "</v:line>" and a carriage return.
  void segmentClose();
  // The 4 x 4 px point marker centred on (x, y): code 2 square, 3 circle, filled and stroked
  // in `colour`, followed by a carriage return. Other codes (1 = none) write nothing at all.
  void marker(double pointType, double x, double y, std::string_view colour);

  // --- legends ---

  // Legend frame with the viewer's default fill and stroke (line chart 100 px wide, pie 180).
  void legendFrame(const Box& box);
  // A 30 x 20 px swatch at (left, top) filled with `fill` fading to `fill2`.
  void swatch(double left, double top, std::string_view fill, std::string_view fill2);
  // Left-aligned body reading "(" value ")" percent "%" (e.g. "(12)33.33%"); write the box
  // with labelBox first. `percent` is the ready percentage text.
  void legendValueText(double value, std::string_view percent);

  // --- pie ---

  // A sector covering the whole pie box: elliptic arc from `start` over `sweep` (both in
  // 1/65536 degree), filled `light` fading to `strong`, white edges; then a carriage return.
  void sector(const Box& box, double start, double sweep, std::string_view light,
              std::string_view strong);
  // A dark 4 x 4 px dot centred on (x, y), then a carriage return.
  void dot(double x, double y);
  // A dark 1 px leader line from (x1, y1) to (x2, y2).
  void leaderLine(double x1, double y1, double x2, double y2);
  // Left-aligned leader body reading label " (" value ") " percent "%"; write the box with
  // labelBox first (width 200, height kLeaderTextHeight).
  void leaderText(std::string_view label, double value, std::string_view percent);

  // --- all charts ---

  // The title: a centred text box of height 20 at (left, top), `width` wide.
  void title(double left, double top, double width, std::string_view text);

 private:
  void appendLine(double x1, double y1, double x2, double y2, bool grid);
  void flush();

  Response& response_;
  bool conditional_;
  std::string buffer_;
};

}  // namespace orvo
