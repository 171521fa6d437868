// ChartVocabulary: the elements the chart renderers draw, one call per element. The renderers
// compute every position and call these; an output format implements them with its templates,
// so the geometry is written once for every output: VML (vml_writer.h), the component's own
// markup, and SVG (svg_writer.h) for browsers without VML.
//
// Rules every implementation keeps:
//  - What was drawn before an error raised while the caller computes an argument is in the
//    page once the chart is finished (finish(), which drawChart in chart_output.h calls also
//    when drawing fails), and nothing drawn after it. VML writes each element whole as it is
//    drawn (appended whole to the response's text, Response::appendText); SVG closes the
//    whole chart into one <svg> at finish(), when its head is known.
//  - Numbers (positions, sizes, values, angles) are written in the number text form.
//  - Texts are of two kinds. The texts of labels (label, labelText, leaderText) and the label
//    of a ShapeCaption are values of the statement's rows: data, which every output writes
//    as text that shows as it is (VML escapes "&", "<" and ">"). The title, a line series'
//    caption (legendCaption, the series of segmentOpen and ShapeCaption), colours and stroke
//    weights come from the chart's definition and its field names, which the chart's author
//    writes: VML writes them as given, so that a title may hold markup such as "<br>". SVG
//    escapes every text as XML, each once.
//  - Lengths are in pixels, `left`/`top` are page coordinates of the element's top-left
//    corner unless a method says it takes a centre.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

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

// The placement of a pie's sectors: the chart's position and size written as they stand, each
// as its text, and `box`, the same four as numbers when all of them read as numbers.
struct SectorPlacement {
  std::string_view left;
  std::string_view top;
  std::string_view width;
  std::string_view height;
  std::optional<Box> box;
};

enum class Align { kLeft, kCenter, kRight };

// How a label ends: alone, or also closing the group opened by openLabelGroup().
enum class LabelEnd { kShape, kCloseGroup };

// The gradient of a bar: vertical bars (style "A") or horizontal bars (style "B").
enum class BarGradient { kVertical, kHorizontal };

// What a data shape stands for: the label and value of its row, and for a pie sector its
// percentage text, for a line point its series caption. VML has no place for it; SVG shows it
// as the shape's tooltip. Renderers fill it only when the output showsCaptions().
struct ShapeCaption {
  std::string_view label;
  double value = 0;
  std::string_view percent = {};
  std::string_view series = {};
};

// How many elements of each kind a chart is about to draw: a hint that lets an output make
// room for the whole chart at once instead of growing its buffers element by element.
struct ChartShapes {
  size_t lines = 0;   // plain, grid and leader lines
  size_t labels = 0;  // label boxes with their bodies, legend and leader texts included
  size_t bars = 0;
  size_t segments = 0;  // series segments with their dash
  size_t points = 0;    // markers and dots
  size_t rects = 0;     // legend frames and swatches
  size_t sectors = 0;
};

class ChartVocabulary {
 public:
  virtual ~ChartVocabulary() = default;

  // True when the output shows ShapeCaptions, so that renderers compute them only then.
  virtual bool showsCaptions() const = 0;
  // Ends the chart: the output writes what it has not written yet. Nothing is drawn after it.
  virtual void finish() = 0;
  // The hint of what the chart will draw, given before its first element. It writes nothing,
  // and drawing more or less than it says is still drawn right.
  virtual void expect(const ChartShapes& shapes) = 0;

  // --- plot area and lines ---

  // Gradient-filled plot background, light blue, no stroke, behind everything (z-index -1).
  virtual void background(const BackgroundPlacement& placement) = 0;
  // A line from (x1, y1) to (x2, y2) in the default stroke.
  virtual void plainLine(double x1, double y1, double x2, double y2) = 0;
  // The same line in the grid colour "#69f".
  virtual void gridLine(double x1, double y1, double x2, double y2) = 0;
  // Opens a group of elements that the next label with LabelEnd::kCloseGroup closes (the bar
  // chart's scale labels: in VML a conditional block that only VML viewers read).
  virtual void openLabelGroup() = 0;

  // --- label boxes ---
  // A label box is a text shape (box.height is kLabelHeight, kLeaderTextHeight or
  // kLegendRowHeight) with a body: a one-cell table whose text is aligned by `align`.

  // Box and body in one write; `text` is a label text or a number.
  virtual void label(const Box& box, Align align, std::string_view text,
                     LabelEnd end = LabelEnd::kShape) = 0;
  virtual void label(const Box& box, Align align, double number,
                     LabelEnd end = LabelEnd::kShape) = 0;
  // Box and body as two elements, one write each (the line chart writes them separately).
  virtual void labelBox(const Box& box) = 0;
  virtual void labelText(Align align, std::string_view text, LabelEnd end = LabelEnd::kShape) = 0;
  virtual void labelText(Align align, double number, LabelEnd end = LabelEnd::kShape) = 0;

  // --- bars ---

  // A bar filled with `strong` fading to `light`, extruded `thickness` points in `strong`; the
  // extrusion is seen `depth` px up and to the right, where the back wall stands.
  virtual void bar(const Box& box, std::string_view strong, std::string_view light,
                   double thickness, double depth, BarGradient gradient,
                   const ShapeCaption& caption = {}) = 0;

  // --- line chart series ---

  // Opening tag of a segment of the series `series` (its caption) in the series colour and
  // stroke weight (weight as given, e.g. "1.5"). Follow it with dash() and segmentClose().
  virtual void segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                           std::string_view weight, std::string_view series = {}) = 0;
  // The dash element of a line type code: 2 "1 1", 3 dash, 4 dashDot, 5 longDash,
  // 6 longDashDot, 7 longDashDotDot. Other codes (1 = solid) write nothing at all.
  virtual void dash(double lineType) = 0;
  // Ends the segment.
  virtual void segmentClose() = 0;
  // The 4 x 4 px point marker centred on (x, y): code 2 square, 3 circle, filled and stroked
  // in `colour`. Other codes (1 = none) write nothing at all.
  virtual void marker(double pointType, double x, double y, std::string_view colour,
                      const ShapeCaption& caption = {}) = 0;

  // --- legends ---

  // Legend frame with the viewer's default fill and stroke (line chart 100 px wide, pie 180).
  virtual void legendFrame(const Box& box) = 0;
  // A 30 x 20 px swatch at (left, top) filled with `fill` fading to `fill2`.
  virtual void swatch(double left, double top, std::string_view fill, std::string_view fill2) = 0;
  // Left-aligned body reading "(" value ")" percent "%" (e.g. "(12)33.33%"); write the box
  // with labelBox first. `percent` is the ready percentage text.
  virtual void legendValueText(double value, std::string_view percent) = 0;
  // Left-aligned body reading the caption of a line series (part of its field name, written
  // as the author's markup like the title); write the box with labelBox first.
  virtual void legendCaption(std::string_view caption) = 0;

  // --- pie ---

  // A sector covering the whole pie box: elliptic arc from `start` over `sweep` (both in
  // 1/65536 degree), filled `light` fading to `strong`, white edges.
  virtual void sector(const Box& box, double start, double sweep, std::string_view light,
                      std::string_view strong, const ShapeCaption& caption = {}) = 0;
  // The same sector placed by the chart's arguments as they stand. An output that writes them
  // as text (VML) writes the texts; one that draws by numbers draws the sector in
  // `placement.box`, and nothing when they are not all numbers.
  virtual void sector(const SectorPlacement& placement, double start, double sweep,
                      std::string_view light, std::string_view strong,
                      const ShapeCaption& caption = {}) {
    if (placement.box) sector(*placement.box, start, sweep, light, strong, caption);
  }
  // A dark 4 x 4 px dot centred on (x, y).
  virtual void dot(double x, double y) = 0;
  // A dark 1 px leader line from (x1, y1) to (x2, y2).
  virtual void leaderLine(double x1, double y1, double x2, double y2) = 0;
  // Left-aligned leader body reading label " (" value ") " percent "%"; write the box with
  // labelBox first (width 200, height kLeaderTextHeight).
  virtual void leaderText(std::string_view label, double value, std::string_view percent) = 0;

  // --- all charts ---

  // The title: a centred text box of height 20 at (left, top), `width` wide.
  virtual void title(double left, double top, double width, std::string_view text) = 0;
};

}  // namespace orvo
