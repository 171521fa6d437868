// The cairo calls of each kind of picture shape.
#include "images/picture_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "images/box_frame.h"
#include "images/chart_face.h"
#include "images/coverage_raster.h"
#include "images/glyph_masks.h"
#include "images/gradient_rect.h"
#include "images/pixel_target.h"
#include "platform/page_bounds.h"

namespace orvo {

namespace {

// How many of the shapes after a bar are looked through for the next bar (a bar's labels
// come between).
constexpr ptrdiff_t kBarLookAhead = 4;
// Shapes painted between two looks at the page's deadline.
constexpr size_t kShapesPerClock = 1024;
// SVG's default: a miter longer than 4 stroke widths is cut to a bevel.
constexpr double kMiterLimit = 4;
constexpr double kPi = 3.14159265358979323846;
// The angle of 1/65536 degree in radians.
constexpr double kRadiansPerUnit = kPi / 180 / 65536;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const Box& b) {
  return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.width) &&
         std::isfinite(b.height);
}

class Painter {
 public:
  // `cr` draws through a scale of `scale` and a translation only.
  Painter(cairo_t* cr, const ChartPicture& picture, cairo_scaled_font_t* font, int scale)
      : cr_(cr), picture_(picture), font_(font), scale_(scale) {
    cairo_get_matrix(cr, &device_);
  }

  void operator()(const PictureLine& line);
  void operator()(const PictureRect& rect);
  void operator()(const PictureBar& bar);
  void operator()(const PictureCircle& circle);
  void operator()(const PictureSector& sector);
  void operator()(const PicturePolyline& polyline);
  void operator()(const PictureText& text);

  // The shapes painted after the current one in its layer, [begin, end).
  void setLater(const PictureShape* begin, const PictureShape* end) {
    later_ = begin;
    laterEnd_ = end;
  }

 private:
  void setColour(const PictureColour& colour) {
    cairo_set_source_rgb(cr_, colour.red, colour.green, colour.blue);
  }
  // Fills the current path with `fill` over the bounding box `box`, keeping the path.
  void fillPath(const PictureFill& fill, const Box& box);
  // Strokes the current path 1 px wide in `colour` (nothing for none); clears the path.
  void strokePath(const PictureColour& colour);
  void polygon(const Point* points, size_t count);
  // The rectangle, leaving out the device pixels of `hidden` where it may.
  void paintRect(const PictureRect& rect, const HiddenPixels& hidden);
  // Strokes the outline of `box` 1 px wide in `colour` (nothing for none), leaving out `hidden`.
  void strokeBox(const Box& box, const PictureColour& colour, const HiddenPixels& hidden);
  // Fills the face through `points` in `colour` (nothing for none), leaving out `hidden`.
  void fillFace(const Point* points, size_t count, const PictureColour& colour, const Box& frontBox,
                const HiddenPixels& hidden);
  // The device pixels that the next bar among the next few shapes paints over whole with its
  // front (what is painted between only lays colours over pixels, so it changes nothing of it).
  PixelBox hiddenByNext(const PixelTarget& target) const;

  cairo_t* cr_;
  const ChartPicture& picture_;
  cairo_scaled_font_t* font_;
  int scale_;
  cairo_matrix_t device_;  // from the page's pixels to the surface's
  std::vector<cairo_glyph_t> glyphs_;
  PolygonFiller faces_;
  const PictureShape* later_ = nullptr;
  const PictureShape* laterEnd_ = nullptr;
};

uint32_t colourPixel(const PictureColour& colour) {
  return opaquePixel(colour.red, colour.green, colour.blue);
}

// The device pixels that `front` (its fill not none) paints over whole: those of the rows and
// columns that it covers whole. None for a front without area or absurdly far off, whose
// painting is cairo's (and cairo's coordinates have a range).
PixelBox wholePixels(const PixelTarget& target, const Box& front) {
  if (!(front.width > 0) || !(front.height > 0)) return PixelBox{};
  const double x0 = target.deviceX(front.left), x1 = target.deviceX(front.left + front.width);
  const double y0 = target.deviceY(front.top), y1 = target.deviceY(front.top + front.height);
  for (const double v : {x0, x1, y0, y1}) {
    if (!(std::abs(v) <= kMaxDeviceCoordinate)) return PixelBox{};
  }
  return PixelBox{static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0)),
                  static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1))};
}

void Painter::fillPath(const PictureFill& fill, const Box& box) {
  if (fill.from.none) return;
  if (!fill.gradient) {
    setColour(fill.from);
    cairo_fill_preserve(cr_);
    return;
  }
  // A gradient over a box without area has no direction: SVG paints nothing with it.
  if (!(box.width > 0) || !(box.height > 0)) return;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(fill.vector.start.x, fill.vector.start.y,
                                                         fill.vector.end.x, fill.vector.end.y);
  cairo_pattern_add_color_stop_rgb(pattern, 0, fill.from.red, fill.from.green, fill.from.blue);
  cairo_pattern_add_color_stop_rgb(pattern, 1, fill.to.red, fill.to.green, fill.to.blue);
  // From the page's pixels to the box's units.
  const cairo_matrix_t toBox{1 / box.width,        0, 0, 1 / box.height, -box.left / box.width,
                             -box.top / box.height};
  cairo_pattern_set_matrix(pattern, &toBox);
  cairo_set_source(cr_, pattern);
  cairo_fill_preserve(cr_);
  cairo_pattern_destroy(pattern);
}

void Painter::strokePath(const PictureColour& colour) {
  if (!colour.none) {
    setColour(colour);
    cairo_stroke(cr_);
  }
  cairo_new_path(cr_);
}

void Painter::polygon(const Point* points, size_t count) {
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (size_t i = 1; i < count; ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_close_path(cr_);
}

void Painter::strokeBox(const Box& box, const PictureColour& colour, const HiddenPixels& hidden) {
  if (colour.none) return;
  PixelTarget target;
  PixelBox painted;
  if (pixelTarget(cr_, target)) {
    const Box device{target.deviceX(box.left), target.deviceY(box.top), target.scaleX * box.width,
                     target.scaleY * box.height};
    if (strokeBoxFrame(target, device, target.scaleX, target.scaleY, colourPixel(colour), hidden,
                       painted)) {
      markPainted(cr_, painted);
      return;
    }
  }
  cairo_rectangle(cr_, box.left, box.top, box.width, box.height);
  strokePath(colour);
}

void Painter::fillFace(const Point* points, size_t count, const PictureColour& colour,
                       const Box& frontBox, const HiddenPixels& hidden) {
  if (colour.none) return;
  PixelTarget target;
  if (pixelTarget(cr_, target)) {
    std::array<Point, 8> device{};
    for (size_t i = 0; i < count && i < device.size(); ++i)
      device[i] = Point{target.deviceX(points[i].x), target.deviceY(points[i].y)};
    PixelBox painted;
    if (count <= device.size() &&
        faces_.fill(target, device.data(), count, colourPixel(colour), hidden, painted)) {
      markPainted(cr_, painted);
      return;
    }
  }
  polygon(points, count);
  fillPath(PictureFill{colour, colour}, frontBox);
  cairo_new_path(cr_);
}

void Painter::operator()(const PictureLine& line) {
  if (!finite(line.from) || !finite(line.to)) return;
  cairo_move_to(cr_, line.from.x, line.from.y);
  cairo_line_to(cr_, line.to.x, line.to.y);
  strokePath(line.stroke);
}

void Painter::paintRect(const PictureRect& rect, const HiddenPixels& hidden) {
  const Box& b = rect.box;
  if (!finite(b) || !(b.width > 0) || !(b.height > 0)) return;
  if (!(rect.fill.gradient && !rect.fill.from.none &&
        fillGradientRect(cr_, b, rect.fill, hidden))) {
    cairo_rectangle(cr_, b.left, b.top, b.width, b.height);
    fillPath(rect.fill, b);
    cairo_new_path(cr_);
  }
  strokeBox(b, rect.stroke, hidden);
}

void Painter::operator()(const PictureRect& rect) { paintRect(rect, HiddenPixels{}); }

PixelBox Painter::hiddenByNext(const PixelTarget& target) const {
  const PictureBar* bar = nullptr;
  for (const PictureShape* s = later_; !bar && s != laterEnd_ && s - later_ < kBarLookAhead; ++s)
    bar = std::get_if<PictureBar>(s);
  if (!bar || bar->front.from.none) return PixelBox{};
  const BarFaces faces = barFaces(bar->box, bar->depth);
  if (!finite(faces.front) || !std::isfinite(bar->depth)) return PixelBox{};
  return wholePixels(target, faces.front);
}

// A bar's front paints over its own pixels whole, and the next bar's front (bars stand close,
// often overlapping) over those of its own: the faces leave out both, the front and its outline
// the next one's.
void Painter::operator()(const PictureBar& bar) {
  const BarFaces faces = barFaces(bar.box, bar.depth);
  if (!finite(faces.front) || !std::isfinite(bar.depth)) return;
  PixelTarget target;
  const bool direct = pixelTarget(cr_, target);
  const PixelBox own =
      direct && !bar.front.from.none ? wholePixels(target, faces.front) : PixelBox{};
  const PixelBox later = direct ? hiddenByNext(target) : PixelBox{};
  fillFace(faces.side.data(), faces.side.size(), bar.side, faces.front, HiddenPixels{own, later});
  fillFace(faces.top.data(), faces.top.size(), bar.top, faces.front, HiddenPixels{own, later});
  paintRect(PictureRect{faces.front, bar.front, kPictureBlack}, HiddenPixels{later});
}

void Painter::operator()(const PictureCircle& circle) {
  if (!finite(circle.centre) || !(circle.radius > 0)) return;
  cairo_new_path(cr_);
  cairo_arc(cr_, circle.centre.x, circle.centre.y, circle.radius, 0, 2 * kPi);
  cairo_close_path(cr_);
  const double r = circle.radius;
  fillPath(PictureFill{circle.fill, circle.fill},
           Box{circle.centre.x - r, circle.centre.y - r, 2 * r, 2 * r});
  strokePath(circle.stroke);
}

// The centre, then the two arcs of half the sweep each along the ellipse of the box (a straight
// line where a radius is zero, as SVG draws such an arc).
void Painter::operator()(const PictureSector& sector) {
  if (!finite(sector.box) || !std::isfinite(sector.start) || !std::isfinite(sector.sweep)) return;
  const SectorArc arc = sectorArc(sector.box, sector.start, sector.sweep);
  cairo_move_to(cr_, arc.centre.x, arc.centre.y);
  cairo_line_to(cr_, arc.first.x, arc.first.y);
  if (arc.radiusX > 0 && arc.radiusY > 0) {
    // In the ellipse's own units a page angle a (counter-clockwise, y up) is -a.
    cairo_save(cr_);
    cairo_translate(cr_, arc.centre.x, arc.centre.y);
    cairo_scale(cr_, arc.radiusX, arc.radiusY);
    const double from = -sector.start * kRadiansPerUnit;
    const double to = -(sector.start + sector.sweep) * kRadiansPerUnit;
    if (arc.clockwise) {
      cairo_arc(cr_, 0, 0, 1, from, to);
    } else {
      cairo_arc_negative(cr_, 0, 0, 1, from, to);
    }
    cairo_restore(cr_);
  } else {
    cairo_line_to(cr_, arc.middle.x, arc.middle.y);
    cairo_line_to(cr_, arc.last.x, arc.last.y);
  }
  cairo_close_path(cr_);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
  fillPath(sector.fill, Box{x1, y1, x2 - x1, y2 - y1});
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  strokePath(PictureColour{1, 1, 1, false});
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
}

void Painter::operator()(const PicturePolyline& polyline) {
  if (polyline.count < 2 || polyline.stroke.none) return;
  const Point* points = picture_.points().data() + polyline.first;
  for (uint32_t i = 0; i < polyline.count; ++i) {
    if (!finite(points[i])) return;
  }
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (uint32_t i = 1; i < polyline.count; ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  const DashPattern dash = dashPattern(polyline.lineType, polyline.width);
  cairo_set_line_width(cr_, polyline.width);
  if (!dash.solid()) cairo_set_dash(cr_, dash.lengths.data(), static_cast<int>(dash.count), 0);
  strokePath(polyline.stroke);
  cairo_set_dash(cr_, nullptr, 0, 0);
  cairo_set_line_width(cr_, 1);
}

void Painter::operator()(const PictureText& text) {
  if (!finite(text.anchor)) return;
  const double advance = layoutGlyphs(font_, picture_.textOf(text), glyphs_);
  if (glyphs_.empty()) return;
  double x = text.anchor.x;
  if (text.textAnchor == TextAnchor::kMiddle) x -= advance / 2;
  if (text.textAnchor == TextAnchor::kEnd) x -= advance;
  // In device pixels, where the glyphs' masks are blended (images/glyph_masks.h).
  for (cairo_glyph_t& glyph : glyphs_) {
    glyph.x = device_.xx * (glyph.x + x) + device_.x0;
    glyph.y = device_.yy * (glyph.y + text.anchor.y) + device_.y0;
  }
  GlyphMasks::forThread().draw(cairo_get_target(cr_), font_, scale_, glyphs_);
}

}  // namespace

void paintPicture(cairo_t* cr, const ChartPicture& picture, cairo_scaled_font_t* font, int scale) {
  cairo_set_line_width(cr, 1);
  cairo_set_miter_limit(cr, kMiterLimit);
  cairo_set_scaled_font(cr, font);
  Painter painter(cr, picture, font, scale);
  size_t sinceClock = 0;
  for (size_t layer = 0; layer < kShapeLayerCount; ++layer) {
    const std::vector<PictureShape>& shapes = picture.shapes(static_cast<ShapeLayer>(layer));
    for (size_t i = 0; i < shapes.size(); ++i) {
      painter.setLater(shapes.data() + i + 1, shapes.data() + shapes.size());
      std::visit(painter, shapes[i]);
      if (++sinceClock >= kShapesPerClock) {
        sinceClock = 0;
        checkPageTime();
      }
    }
  }
}

}  // namespace orvo
