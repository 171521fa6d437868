// A pixel-aligned gradient rectangle, a row of pixels at a time.
#include "images/gradient_rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "images/hidden_pixels.h"
#include "images/pixel_target.h"

namespace orvo {

namespace {

// The channel `c` (0 to 255) rounded: c is never negative, so adding a half and cutting the
// fraction rounds it, through signed integers, which the processor converts several at a time
// (std::lround would keep the loop from being vectorised).
inline int32_t rounded(float c) {
  return static_cast<int32_t>(c + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
}

// The opaque pixel of the gradient at u (0 to 1).
uint32_t pixelOf(const float from[3], const float span[3], float u) {
  const int32_t r = rounded(from[0] + span[0] * u);
  const int32_t g = rounded(from[1] + span[1] * u);
  const int32_t b = rounded(from[2] + span[2] * u);
  return 0xFF000000u | static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// The first pixel i from 0 to count where t + dt * i >= limit holds (dt > 0) or stops holding
// (dt < 0): the ends of the stretch between the gradient's two padded colours.
int crossing(double t, double dt, double limit, int count) {
  if (dt == 0) return (t >= limit) == (dt >= 0) ? 0 : count;
  const double at = std::ceil((limit - t) / dt);
  return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(count)));
}

// One row: the pixels from `t` on, t growing by `dt` a pixel, each the colour `from` +
// clamp(t) * `span` (channels 0 to 255): the padded ends whole, the stretch between them
// without a comparison per pixel.
void fillRow(uint32_t* pixels, int count, double t, double dt, const float from[3],
             const float span[3]) {
  int begin = crossing(t, dt, dt >= 0 ? 0.0 : 1.0, count);
  int end = crossing(t, dt, dt >= 0 ? 1.0 : 0.0, count);
  if (begin > end) std::swap(begin, end);
  const auto padded = [&](int i) {
    return pixelOf(from, span, std::min(std::max(static_cast<float>(t + dt * i), 0.0f), 1.0f));
  };
  if (begin > 0) std::fill(pixels, pixels + begin, padded(0));
  if (end < count) std::fill(pixels + end, pixels + count, padded(count - 1));
  const auto t0 = static_cast<float>(t), step = static_cast<float>(dt);
  for (int i = begin; i < end; ++i)
    pixels[i] = pixelOf(from, span, t0 + step * static_cast<float>(i));
}

// The rectangle on the surface: its edges in device pixels (not whole ones in general), the
// pixels it touches, those it covers whole in a row it covers whole, and the gradient's place t
// over them.
struct DeviceRect {
  double x0, y0, x1, y1;
  int left, top, right, bottom;
  int wholeLeft, wholeRight;
  uint32_t leftMask, rightMask;  // of the columns left of wholeLeft and from wholeRight on
  double t0, dx, dy;             // t at the centre of pixel (left, top), a pixel right, a row down
  float from[3], span[3];
};

// The rectangle of `box` under the target's mapping; false when it has no area or no direction,
// or lies absurdly far off.
bool deviceRect(const PixelTarget& target, const Box& box, const PictureFill& fill, DeviceRect& r) {
  r.x0 = target.deviceX(box.left);
  r.x1 = target.deviceX(box.left + box.width);
  r.y0 = target.deviceY(box.top);
  r.y1 = target.deviceY(box.top + box.height);
  const Point s = fill.vector.start, e = fill.vector.end;
  const double vx = e.x - s.x, vy = e.y - s.y, length2 = vx * vx + vy * vy;
  if (!(r.x1 > r.x0) || !(r.y1 > r.y0) || !(length2 > 0) || std::abs(r.x0) > kMaxDeviceCoordinate ||
      std::abs(r.x1) > kMaxDeviceCoordinate || std::abs(r.y0) > kMaxDeviceCoordinate ||
      std::abs(r.y1) > kMaxDeviceCoordinate) {
    return false;
  }
  r.left = std::max(0, static_cast<int>(std::floor(r.x0)));
  r.top = std::max(0, static_cast<int>(std::floor(r.y0)));
  r.right = std::min(target.width, static_cast<int>(std::ceil(r.x1)));
  r.bottom = std::min(target.height, static_cast<int>(std::ceil(r.y1)));
  // A rectangle's side crosses one column of pixels at most (both sides the same one in a
  // rectangle narrower than a pixel).
  r.wholeLeft = std::clamp(static_cast<int>(std::ceil(r.x0)), r.left, r.right);
  r.wholeRight = std::clamp(static_cast<int>(std::floor(r.x1)), r.wholeLeft, r.right);
  r.leftMask = maskOf(overlap(r.left, r.x0, r.x1));
  r.rightMask = maskOf(overlap(r.wholeRight, r.x0, r.x1));
  const double w = r.x1 - r.x0, h = r.y1 - r.y0;
  r.dx = vx / (w * length2);
  r.dy = vy / (h * length2);
  r.t0 = (((r.left + 0.5 - r.x0) / w - s.x) * vx + ((r.top + 0.5 - r.y0) / h - s.y) * vy) / length2;
  const PictureColour& a = fill.from;
  const PictureColour& b = fill.to;
  const double channels[3][2] = {{a.red, b.red}, {a.green, b.green}, {a.blue, b.blue}};
  for (int c = 0; c < 3; ++c) {
    r.from[c] = static_cast<float>(channels[c][0] * 255);
    r.span[c] = static_cast<float>((channels[c][1] - channels[c][0]) * 255);
  }
  return true;
}

// The gradient's pixel at column `x` of a row whose t at column r.left is `rowT`.
uint32_t pixelAt(const DeviceRect& r, double rowT, int x) {
  const double t = std::clamp(rowT + (x - r.left) * r.dx, 0.0, 1.0);
  return pixelOf(r.from, r.span, static_cast<float>(t));
}

// Row `y` of the rectangle: the pixels it covers whole written, those at its edges blended,
// those of [skipFrom, skipTo) left alone in a vertical gradient (the stretch of the pixels of
// any other is worked out from its first pixel's place, so it is painted whole).
void paintRow(const DeviceRect& r, int y, uint32_t* row, int skipFrom, int skipTo) {
  const double rowT = r.t0 + (y - r.top) * r.dy;
  const double rowCover = overlap(y, r.y0, r.y1);
  const auto shown = [&](int x) { return x < skipFrom || x >= skipTo; };
  if (rowCover < 1) {
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t cover = maskOf(overlap(x, r.x0, r.x1) * rowCover);
      if (cover != 0 && shown(x)) row[x] = blendOver(pixelAt(r, rowT, x), row[x], cover);
    }
    return;
  }
  if (r.dx == 0) {
    // A vertical gradient: the row is one colour.
    const uint32_t colour = pixelAt(r, rowT, r.left);
    if (r.left < r.wholeLeft && shown(r.left))
      row[r.left] = blendOver(colour, row[r.left], r.leftMask);
    blendRunAround(row, r.wholeLeft, r.wholeRight, colour, 255, skipFrom, skipTo);
    if (r.wholeRight < r.right && shown(r.wholeRight))
      row[r.wholeRight] = blendOver(colour, row[r.wholeRight], r.rightMask);
    return;
  }
  if (r.left < r.wholeLeft)
    row[r.left] = blendOver(pixelAt(r, rowT, r.left), row[r.left], r.leftMask);
  fillRow(row + r.wholeLeft, r.wholeRight - r.wholeLeft, rowT + (r.wholeLeft - r.left) * r.dx, r.dx,
          r.from, r.span);
  if (r.wholeRight < r.right)
    row[r.wholeRight] = blendOver(pixelAt(r, rowT, r.wholeRight), row[r.wholeRight], r.rightMask);
}

}  // namespace

bool fillGradientRect(cairo_t* cr, const Box& box, const PictureFill& fill) {
  return fillGradientRect(cr, box, fill, HiddenPixels{});
}

bool fillGradientRect(cairo_t* cr, const Box& box, const PictureFill& fill,
                      const HiddenPixels& hidden) {
  PixelTarget target;
  DeviceRect r;
  if (!pixelTarget(cr, target) || !deviceRect(target, box, fill, r)) return false;
  if (r.right <= r.left || r.bottom <= r.top) return true;  // nothing of it on the surface
  for (int y = r.top; y < r.bottom;) {
    int skipFrom = 0, skipTo = 0;
    hidden.rowStretch(y, r.left, r.right, skipFrom, skipTo);
    // The rows down to where the hidden stretch may change leave out the same pixels.
    const int end = std::min(r.bottom, hidden.nextChange(y));
    for (; y < end; ++y) paintRow(r, y, target.row(y), skipFrom, skipTo);
  }
  markPainted(cr, PixelBox{r.left, r.top, r.right, r.bottom});
  return true;
}

}  // namespace orvo
