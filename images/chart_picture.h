// ChartPicture: the shapes of one chart as the PNG draws them, collected in the order the
// vocabulary draws them, in the three layers they are painted in (render/shape_geometry.h),
// and painted onto a cairo surface once the area they cover is known
// (images/picture_painter.h). Colours are parsed and texts made display text when a shape is
// added; the shapes' outlines are worked out by render/shape_geometry when they are painted.
//
// What the picture holds counts against the page it is drawn in (platform/page_bounds.h)
// while it lives, and the page's deadline is looked at as it grows.
//
// Thread safety: a picture belongs to one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "render/chart_vocabulary.h"
#include "render/shape_geometry.h"

namespace orvo {

class PageBounds;

// A colour with its channels from 0 to 1, or none (nothing is painted with it).
struct PictureColour {
  double red = 0;
  double green = 0;
  double blue = 0;
  bool none = true;
};

// The colour a colour text stands for ("#rgb" or "#rrggbb"); `fallback` for any other text.
PictureColour pictureColour(std::string_view text, PictureColour fallback);
inline constexpr PictureColour kPictureBlack{0, 0, 0, false};
inline constexpr PictureColour kNoColour{};

// A fill: one colour, or a linear gradient from `from` to `to` along `vector`, in units of the
// bounding box of the shape it fills.
struct PictureFill {
  PictureColour from;
  PictureColour to;
  GradientVector vector{};
  bool gradient = false;
};

// The fill of a gradient as the chart states it: its colours parsed (black for a colour text
// that is no colour), a plain fill when both texts are the same.
PictureFill pictureFill(const GradientFill& gradient);

struct PictureLine {
  Point from;
  Point to;
  PictureColour stroke;
};

// A rectangle of non-negative size (one of zero width or height is not drawn).
struct PictureRect {
  Box box;
  PictureFill fill;
  PictureColour stroke;
};

// A bar with its extrusion faces (render/shape_geometry.h barFaces), outlined in black.
struct PictureBar {
  Box box;
  double depth;
  PictureColour side;
  PictureColour top;
  PictureFill front;
};

struct PictureCircle {
  Point centre;
  double radius;
  PictureColour fill;
  PictureColour stroke;
};

// A pie sector (render/shape_geometry.h sectorArc) with white, round-joined edges.
struct PictureSector {
  Box box;
  double start;
  double sweep;
  PictureFill fill;
};

// A series line through `count` of the picture's points from `first`.
struct PicturePolyline {
  uint32_t first;
  uint32_t count;
  PictureColour stroke;
  double width;
  double lineType;
};

// A text of the picture's texts, from `first` for `size` bytes, its baseline through
// `anchor`, its start, middle or end at the anchor.
struct PictureText {
  Point anchor;
  TextAnchor textAnchor;
  uint32_t first;
  uint32_t size;
};

using PictureShape = std::variant<PictureLine, PictureRect, PictureBar, PictureCircle,
                                  PictureSector, PicturePolyline, PictureText>;

class ChartPicture {
 public:
  // Charges what it holds to the current page's bounds, if any.
  ChartPicture();
  // Gives the page back what the picture held.
  ~ChartPicture();
  ChartPicture(const ChartPicture&) = delete;
  ChartPicture& operator=(const ChartPicture&) = delete;

  // Makes room for `shapes` more shapes, `points` more points and `textBytes` more bytes of
  // text at once. A hint: adding more is drawn too.
  void reserve(size_t shapes, size_t points, size_t textBytes);

  // Adds `shape` on top of the shapes of `layer`. Raises 7 when the page cannot hold the
  // picture's growth, and the page's deadline error once it has passed.
  void add(ShapeLayer layer, const PictureShape& shape);
  // Adds the shapes of `shapes` on top of `layer`'s, in their order.
  void add(ShapeLayer layer, const std::vector<PictureShape>& shapes);
  // Adds a point of a series line; returns its index.
  uint32_t addPoint(Point point);
  uint32_t pointCount() const { return static_cast<uint32_t>(points_.size()); }
  // The text shape of `text` shown as display text (images/chart_text.h), anchored as given.
  PictureText text(Point anchor, TextAnchor textAnchor, std::string_view text);

  const std::vector<PictureShape>& shapes(ShapeLayer layer) const {
    return layers_[static_cast<size_t>(layer)];
  }
  const std::vector<Point>& points() const { return points_; }
  std::string_view textOf(const PictureText& text) const {
    return std::string_view(texts_).substr(text.first, text.size);
  }
  // Every shape of every layer.
  size_t size() const;

 private:
  // Charges the page for what the containers hold beyond what was charged; looks at the
  // page's deadline every so many shapes.
  void noteGrowth();
  size_t heldBytes() const;

  std::array<std::vector<PictureShape>, kShapeLayerCount> layers_;
  std::vector<Point> points_;
  std::string texts_;
  std::string scratch_;
  PageBounds* bounds_;
  size_t charged_ = 0;
  size_t sinceClock_ = 0;
};

}  // namespace orvo
