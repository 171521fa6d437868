// The shapes of the chart elements as numbers: what a drawing output (the SVG text, the cairo
// calls of the PNG) draws for each call of the vocabulary (chart_vocabulary.h), worked out once
// for every output. Nothing here writes text: points, boxes, lengths, colour channels and
// which way a gradient or a text runs. Every function is pure and safe on any thread.
//
// Coordinates are page pixels, y growing downwards, as the renderers compute them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/chart_vocabulary.h"

namespace orvo {

struct Point {
  double x;
  double y;
};

// --- boxes and lines ---

// `box` with its width and height made non-negative by moving its corner (a bar of negative
// height hangs below its top as computed).
Box normalizedBox(const Box& box);

// The plot background's box from its placement; nothing when its top, width or height is no
// number (the renderer fails on it right after the background). Its size is normalized.
std::optional<Box> backgroundBox(const BackgroundPlacement& placement);

// A plain or grid line as it is seen: the renderers' lines carry flip:y, which mirrors them in
// their bounding box, so the line runs from (x1, y2) to (x2, y1).
struct LineEnds {
  Point from;
  Point to;
};
LineEnds mirroredLine(double x1, double y1, double x2, double y2);

// The title's text box: centred text of kTitleHeight px at (left, top).
inline constexpr double kTitleHeight = 20;
Box titleBox(double left, double top, double width);

// A legend swatch, kSwatchWidth x kSwatchHeight px at (left, top).
inline constexpr double kSwatchWidth = 30;
inline constexpr double kSwatchHeight = 20;
Box swatchBox(double left, double top);

// --- the drawing's layers ---

// The three z-index layers a drawing is painted in, in this order (-1: background, plain and
// grid lines, title; 1: most shapes and labels; 2: square markers and leader dots). Within a
// layer, shapes are painted in the order they are drawn.
enum class ShapeLayer { kBack, kMiddle, kTop };
inline constexpr size_t kShapeLayerCount = 3;

// --- colours ---

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  bool operator==(const Rgb&) const = default;
};

// "#rgb" or "#rrggbb" (either case) as its channels; nothing for any other colour text.
// Inline, with darkerShade: a bar chart shades two faces of every bar.
inline std::optional<Rgb> parseHexColour(std::string_view colour) {
  if ((colour.size() != 7 && colour.size() != 4) || colour[0] != '#') return std::nullopt;
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const bool shortForm = colour.size() == 4;
  std::array<uint8_t, 3> channels{};
  for (size_t i = 0; i < 3; ++i) {
    const int hi = digit(colour[shortForm ? 1 + i : 1 + 2 * i]);
    const int lo = digit(colour[shortForm ? 1 + i : 2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

// Every channel times `factor` (0..1), rounded half away from zero.
inline Rgb darkerShade(Rgb colour, double factor) {
  const auto shaded = [factor](uint8_t channel) {
    const double shade = channel * factor;
    int v = static_cast<int>(shade);
    if (shade - v >= 0.5) ++v;
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  };
  return {shaded(colour.red), shaded(colour.green), shaded(colour.blue)};
}

// --- bars ---

// The shades of a bar's extrusion faces against its strong colour.
inline constexpr double kBarSideShade = 0.6;
inline constexpr double kBarTopShade = 0.8;

// A bar and its extrusion `depth` px up and to the right. `front` is the normalized box;
// the side face runs from the front's top-left corner along its top, up and right, down and
// back to its bottom-right corner (five corners, the front covering part of it); the top face
// is the parallelogram on the front's top edge. Paint side, top, then front.
struct BarFaces {
  Box front;
  std::array<Point, 5> side;
  std::array<Point, 4> top;
};
BarFaces barFaces(const Box& box, double depth);

// --- gradients ---

// A linear gradient as the chart states it: `colour` fading to `colour2` along the fill angle
// (degrees; 0: from the bottom up, positive counter-clockwise), the two swapped by `reversed`.
// The texts are the caller's.
struct GradientFill {
  std::string_view colour;
  std::string_view colour2;
  double angle;
  bool reversed;

  // One colour fading to itself is that plain colour (no gradient).
  bool plain() const { return colour == colour2; }
  // The colour at the gradient's start and at its end, after `reversed`.
  std::string_view from() const { return reversed ? colour2 : colour; }
  std::string_view to() const { return reversed ? colour : colour2; }
};

// The fills the vocabulary's shapes have.
GradientFill backgroundFill();
GradientFill barFill(std::string_view strong, std::string_view light, BarGradient gradient);
GradientFill swatchFill(std::string_view fill, std::string_view fill2);
GradientFill sectorFill(std::string_view light, std::string_view strong);

// The gradient's vector over a shape's bounding box in box units (0,0 the box's top-left
// corner, 1,1 its bottom-right): from `start` to `end`, up at angle 0, turning
// counter-clockwise, scaled so that it spans the box (corner to corner on a diagonal).
// Components are rounded to 1e-12 so that 0.5 +- 0.5 comes out exact.
struct GradientVector {
  Point start;
  Point end;
};
GradientVector gradientVector(double angle);

// --- pie sectors ---

// A sector of the ellipse inscribed in `box`, from `start` over `sweep` (1/65536 degree,
// counter-clockwise from three o'clock as seen on the page). It is drawn as the centre, a line
// to `first`, and two elliptic arcs of half the sweep each through `middle` to `last` (never a
// large arc, and a full turn is drawn too), back to the centre. `radiusX`/`radiusY` are the
// arc radii (not negative); `clockwise` is true for a negative sweep. A caller that has the
// point at `start` already (the last sector's end) passes it as `first`, which is then taken
// as it is.
struct SectorArc {
  Point centre;
  double radiusX;
  double radiusY;
  Point first;
  Point middle;
  Point last;
  bool clockwise;
};
SectorArc sectorArc(const Box& box, double start, double sweep,
                    std::optional<Point> first = std::nullopt);

// A point of the ellipse of `box` at `units` of 1/65536 degree.
Point ellipsePoint(const Box& box, double units);

// --- line series and markers ---

// The stroke width in pixels of a stroke weight: a length with a CSS unit (px, pt, pc, in, cm,
// mm), or a bare number of EMU; at least one pixel, and one pixel for a text that is no length.
double strokeWidth(std::string_view weight);

// The dash pattern of a line type code as dash and gap lengths in pixels for a stroke of
// `width`: 2 "1 1", 3 dash, 4 dashDot, 5 longDash, 6 longDashDot, 7 longDashDotDot (in stroke
// widths 1 1, 4 3, 4 3 1 3, 8 3, 8 3 1 3, 8 3 1 3 1 3). Other codes are solid: no lengths.
struct DashPattern {
  std::array<double, 6> lengths{};
  size_t count = 0;
  bool solid() const { return count == 0; }
  bool operator==(const DashPattern&) const = default;
};
DashPattern dashPattern(double lineType, double width = 1);

// A point marker or a pie's leader dot: a square or a circle of kMarkerSize px centred on the
// point, in its layer (square markers stand above the lines).
inline constexpr double kMarkerSize = 4;
struct MarkerShape {
  enum class Kind { kNone, kSquare, kCircle };
  Kind kind = Kind::kNone;
  Box bounds{};  // the square itself, the circle's bounding box
  Point centre{};
  double radius = 0;
  ShapeLayer layer = ShapeLayer::kMiddle;
};
// Point type 2: square (top layer), 3: circle (middle layer); other codes: kNone.
MarkerShape markerShape(double pointType, double x, double y);
// The leader dot of a pie: a circle, in the top layer.
MarkerShape dotShape(double x, double y);

// --- labels ---

// Where a label's text stands in its box: the box (its size made non-negative, its corner kept),
// the anchor point (kLabelInset px in from the edge the text is aligned to, or the centre;
// vertically centred) and which end of the text is at the anchor.
inline constexpr double kLabelInset = 3;
enum class TextAnchor { kStart, kMiddle, kEnd };
struct LabelPlacement {
  Box box;
  Point anchor;
  TextAnchor textAnchor;
};
LabelPlacement labelPlacement(const Box& box, Align align);

// --- the covered area ---

// The area a drawing's shapes cover, grown point by point; points that are not finite are left
// out. The frame of a drawing is that area with its corners rounded outwards to whole pixels.
class CoveredArea {
 public:
  void cover(double x, double y);
  void cover(const Box& box);
  bool empty() const { return empty_; }
  // The whole-pixel frame around what is covered: floor of the top-left corner, ceiling of the
  // bottom-right corner. Only when not empty().
  Box frame() const;
  void clear() { empty_ = true; }

 private:
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  bool empty_ = true;
};

// --- inline definitions: the calls every element of a chart makes ---

inline Box normalizedBox(const Box& box) {
  Box b = box;
  if (b.width < 0) {
    b.left += b.width;
    b.width = -b.width;
  }
  if (b.height < 0) {
    b.top += b.height;
    b.height = -b.height;
  }
  return b;
}

inline LineEnds mirroredLine(double x1, double y1, double x2, double y2) {
  return {{x1, y2}, {x2, y1}};
}

inline BarFaces barFaces(const Box& box, double depth) {
  const Box b = normalizedBox(box);
  const double right = b.left + b.width, bottom = b.top + b.height;
  BarFaces faces{b, {}, {}};
  faces.side = {Point{b.left, b.top}, Point{right, b.top}, Point{right + depth, b.top - depth},
                Point{right + depth, bottom - depth}, Point{right, bottom}};
  faces.top = {Point{b.left, b.top}, Point{b.left + depth, b.top - depth},
               Point{right + depth, b.top - depth}, Point{right, b.top}};
  return faces;
}

inline MarkerShape markerShape(double pointType, double x, double y) {
  const double half = kMarkerSize / 2;
  const Box bounds{x - half, y - half, kMarkerSize, kMarkerSize};
  if (pointType == 2) return {MarkerShape::Kind::kSquare, bounds, {x, y}, 0, ShapeLayer::kTop};
  if (pointType == 3) {
    return {MarkerShape::Kind::kCircle, bounds, {x, y}, half, ShapeLayer::kMiddle};
  }
  return {};
}

inline MarkerShape dotShape(double x, double y) {
  const double half = kMarkerSize / 2;
  return {MarkerShape::Kind::kCircle,
          Box{x - half, y - half, kMarkerSize, kMarkerSize},
          {x, y},
          half,
          ShapeLayer::kTop};
}

inline LabelPlacement labelPlacement(const Box& box, Align align) {
  const Box b{box.left, box.top, std::max(box.width, 0.0), std::max(box.height, 0.0)};
  const double y = b.top + b.height / 2;
  switch (align) {
    case Align::kLeft:
      return {b, {b.left + kLabelInset, y}, TextAnchor::kStart};
    case Align::kCenter:
      return {b, {b.left + b.width / 2, y}, TextAnchor::kMiddle};
    case Align::kRight:
      break;
  }
  return {b, {b.left + b.width - kLabelInset, y}, TextAnchor::kEnd};
}

inline void CoveredArea::cover(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (empty_) {
    minX_ = maxX_ = x;
    minY_ = maxY_ = y;
    empty_ = false;
    return;
  }
  minX_ = std::min(minX_, x);
  maxX_ = std::max(maxX_, x);
  minY_ = std::min(minY_, y);
  maxY_ = std::max(maxY_, y);
}

inline void CoveredArea::cover(const Box& box) {
  cover(box.left, box.top);
  cover(box.left + box.width, box.top + box.height);
}

}  // namespace orvo
