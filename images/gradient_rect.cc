// A pixel-aligned gradient rectangle, a row of pixels at a time.
#include "images/gradient_rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace orvo {

namespace {

// A device coordinate that is a whole number (to within the rounding of the transformation).
bool whole(double x, int& out) {
  const double r = std::round(x);
  if (std::abs(x - r) > 1e-6 || std::abs(r) > 1e6) return false;
  out = static_cast<int>(r);
  return true;
}

// The device pixels of `box` under `m`, when its edges are whole pixels within the surface.
bool pixelBox(const cairo_matrix_t& m, const Box& box, int width, int height, int edges[4]) {
  if (!whole(m.xx * box.left + m.x0, edges[0]) || !whole(m.yy * box.top + m.y0, edges[1]) ||
      !whole(m.xx * (box.left + box.width) + m.x0, edges[2]) ||
      !whole(m.yy * (box.top + box.height) + m.y0, edges[3])) {
    return false;
  }
  return edges[0] >= 0 && edges[1] >= 0 && edges[2] <= width && edges[3] <= height &&
         edges[2] > edges[0] && edges[3] > edges[1];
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
  int edges[4];
  if (!pixelBox(m, box, cairo_image_surface_get_width(target),
                cairo_image_surface_get_height(target), edges)) {
    return false;
  }
  const Point s = fill.vector.start, e = fill.vector.end;
  const double vx = e.x - s.x, vy = e.y - s.y, length2 = vx * vx + vy * vy;
  if (!(length2 > 0)) return false;
  // t, the place along the gradient, is affine in the device pixel: t0 at the first pixel's
  // centre, growing by dx a pixel to the right and dy a row down.
  const int width = edges[2] - edges[0], height = edges[3] - edges[1];
  const double unitX = 1.0 / width, unitY = 1.0 / height;
  const double dx = vx * unitX / length2, dy = vy * unitY / length2;
  const double t0 = ((0.5 * unitX - s.x) * vx + (0.5 * unitY - s.y) * vy) / length2;
  const float from[3] = {static_cast<float>(fill.from.red * 255),
                         static_cast<float>(fill.from.green * 255),
                         static_cast<float>(fill.from.blue * 255)};
  const float span[3] = {static_cast<float>((fill.to.red - fill.from.red) * 255),
                         static_cast<float>((fill.to.green - fill.from.green) * 255),
                         static_cast<float>((fill.to.blue - fill.from.blue) * 255)};
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  if (!data) return false;
  const int stride = cairo_image_surface_get_stride(target);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(edges[1] + y) * stride);
    fillRow(row + edges[0], width, t0 + y * dy, dx, from, span);
  }
  cairo_surface_mark_dirty_rectangle(target, edges[0], edges[1], width, height);
  return true;
}

}  // namespace orvo
