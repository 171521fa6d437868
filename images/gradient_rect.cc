// A pixel-aligned gradient rectangle, a row of pixels at a time.
#include "images/gradient_rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace orvo {

namespace {

// `b` times `a` / 255, rounded as pixman rounds it.
inline uint32_t times(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// The opaque pixel `src` laid over `dst` with coverage `m` (0 to 255), as cairo composites a
// shape's edge.
inline uint32_t over(uint32_t src, uint32_t dst, uint32_t m) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= (times((src >> shift) & 0xFF, m) + times((dst >> shift) & 0xFF, 255 - m)) << shift;
  }
  return out;
}

// How much of the pixel from `i` to i + 1 lies between `from` and `to`.
inline double overlap(int i, double from, double to) {
  return std::clamp(std::min(i + 1.0, to) - std::max(static_cast<double>(i), from), 0.0, 1.0);
}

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
// pixels it touches, and the gradient's place t over them.
struct DeviceRect {
  double x0, y0, x1, y1;
  int left, top, right, bottom;
  double t0, dx, dy;  // t at the centre of pixel (left, top), a pixel right, a row down
  float from[3], span[3];
};

// The rectangle of `box` under `m` on a surface of `width` x `height`; false when it has no
// area or no direction, or lies absurdly far off.
bool deviceRect(const cairo_matrix_t& m, const Box& box, const PictureFill& fill, int width,
                int height, DeviceRect& r) {
  r.x0 = m.xx * box.left + m.x0;
  r.x1 = m.xx * (box.left + box.width) + m.x0;
  r.y0 = m.yy * box.top + m.y0;
  r.y1 = m.yy * (box.top + box.height) + m.y0;
  const Point s = fill.vector.start, e = fill.vector.end;
  const double vx = e.x - s.x, vy = e.y - s.y, length2 = vx * vx + vy * vy;
  if (!(r.x1 > r.x0) || !(r.y1 > r.y0) || !(length2 > 0) || std::abs(r.x0) > 1e6 ||
      std::abs(r.x1) > 1e6 || std::abs(r.y0) > 1e6 || std::abs(r.y1) > 1e6) {
    return false;
  }
  r.left = std::max(0, static_cast<int>(std::floor(r.x0)));
  r.top = std::max(0, static_cast<int>(std::floor(r.y0)));
  r.right = std::min(width, static_cast<int>(std::ceil(r.x1)));
  r.bottom = std::min(height, static_cast<int>(std::ceil(r.y1)));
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

// Row `y` of the rectangle: the pixels it covers whole written, those at its edges blended.
void paintRow(const DeviceRect& r, int y, uint32_t* row) {
  const double rowT = r.t0 + (y - r.top) * r.dy;
  const double rowCover = overlap(y, r.y0, r.y1);
  const auto blendAt = [&](int x) {
    const auto cover = static_cast<uint32_t>(std::lround(overlap(x, r.x0, r.x1) * rowCover * 255));
    const double t = std::clamp(rowT + (x - r.left) * r.dx, 0.0, 1.0);
    if (cover != 0) row[x] = over(pixelOf(r.from, r.span, static_cast<float>(t)), row[x], cover);
  };
  if (rowCover < 1) {
    for (int x = r.left; x < r.right; ++x) blendAt(x);
    return;
  }
  const int wholeLeft = std::clamp(static_cast<int>(std::ceil(r.x0)), r.left, r.right);
  const int wholeRight = std::clamp(static_cast<int>(std::floor(r.x1)), wholeLeft, r.right);
  for (int x = r.left; x < wholeLeft; ++x) blendAt(x);
  fillRow(row + wholeLeft, wholeRight - wholeLeft, rowT + (wholeLeft - r.left) * r.dx, r.dx, r.from,
          r.span);
  for (int x = wholeRight; x < r.right; ++x) blendAt(x);
}

}  // namespace

bool fillGradientRect(cairo_t* cr, const Box& box, const PictureFill& fill) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  DeviceRect r;
  if (!deviceRect(m, box, fill, cairo_image_surface_get_width(target),
                  cairo_image_surface_get_height(target), r)) {
    return false;
  }
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  if (!data) return false;
  if (r.right <= r.left || r.bottom <= r.top) return true;  // nothing of it on the surface
  const int stride = cairo_image_surface_get_stride(target);
  for (int y = r.top; y < r.bottom; ++y) {
    paintRow(r, y, reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride));
  }
  cairo_surface_mark_dirty_rectangle(target, r.left, r.top, r.right - r.left, r.bottom - r.top);
  return true;
}

}  // namespace orvo
