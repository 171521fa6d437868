// The pixels of an ARGB32 image surface that a chart picture is painted on, for the shapes
// painted straight into them instead of through cairo (images/gradient_rect.h,
// images/coverage_raster.h, images/box_frame.h), and how such a shape lays an opaque colour
// over them by how much of each pixel it covers: as cairo and pixman composite a solid colour
// through a coverage mask, to the rounding.
//
// Thread safety: a target is the caller's surface's; nothing is shared between targets.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace orvo {

// Device coordinates further than this from the surface are left to cairo, so that no sum of
// a shape's coordinates overflows or loses its pixel fractions.
inline constexpr double kMaxDeviceCoordinate = 1e6;

// Pixels [left, right) x [top, bottom) of a surface.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// A surface's pixels and the context's mapping from user space to them (a scale and a
// translation).
struct PixelTarget {
  uint32_t* pixels = nullptr;
  ptrdiff_t stride = 0;  // in pixels
  int width = 0;
  int height = 0;
  double scaleX = 1, scaleY = 1, moveX = 0, moveY = 0;

  uint32_t* row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
  double deviceX(double x) const { return scaleX * x + moveX; }
  double deviceY(double y) const { return scaleY * y + moveY; }
};

// Fills `target` and returns true when `cr` draws onto an ARGB32 image surface with pixels
// through a positive scale and a translation only (flushing the surface, so that the pixels
// may be written); false otherwise, when the caller paints through cairo.
bool pixelTarget(cairo_t* cr, PixelTarget& target);

// Tells cairo that the pixels of `box` on the target of `cr` were written.
void markPainted(cairo_t* cr, const PixelBox& box);

// The opaque pixel of a colour of channels 0 to 1, as cairo makes it from a source colour.
uint32_t opaquePixel(double red, double green, double blue);

// How much of the pixel between `from` and `to` on one axis covers, i to i + 1.
inline double overlap(int i, double from, double to) {
  return std::clamp(std::min(i + 1.0, to) - std::max(static_cast<double>(i), from), 0.0, 1.0);
}

// A coverage (0 to 1; its size for a signed winding count, at most 1) as a mask value.
inline uint32_t maskOf(double coverage) {
  // Never negative: adding a half and cutting the fraction rounds it (std::lround is a call).
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  return static_cast<uint32_t>(std::min(std::abs(coverage), 1.0) * 255 + 0.5);
}

// The opaque pixel `src` laid over `dst` through the mask value `m` (0 to 255): each channel
// src * m / 255 + dst * (255 - m) / 255, each product rounded as pixman rounds it, two
// channels a multiplication (no product carries into its neighbour, and the sum of the two
// rounded products never exceeds 255).
inline uint32_t blendOver(uint32_t src, uint32_t dst, uint32_t m) {
  const auto times = [](uint32_t pairs, uint32_t a) {
    const uint32_t t = (pairs & 0x00FF00FFu) * a + 0x00800080u;
    return (((t >> 8) & 0x00FF00FFu) + t) >> 8 & 0x00FF00FFu;
  };
  const uint32_t low = times(src, m) + times(dst, 255 - m);
  const uint32_t high = times(src >> 8, m) + times(dst >> 8, 255 - m);
  return low | high << 8;
}

// Lays `colour` over pixels [from, to) of `row` through the mask value `m`.
inline void blendRun(uint32_t* row, int from, int to, uint32_t colour, uint32_t m) {
  if (m == 0 || from >= to) return;
  if (m >= 255) {
    std::fill(row + from, row + to, colour);
    return;
  }
  for (int x = from; x < to; ++x) row[x] = blendOver(colour, row[x], m);
}

}  // namespace orvo
