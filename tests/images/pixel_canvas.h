// A white ARGB32 surface for the tests of shapes painted straight into pixels, side by side
// with cairo painting the same shapes: its context, its pixels, and how far two pixels lie
// apart.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "images/pixel_target.h"

namespace orvo::testing {

class PixelCanvas {
 public:
  // `width` x `height` white pixels; user space scaled by `scale`, then moved by (dx, dy).
  PixelCanvas(int width, int height, double scale = 1, double dx = 0, double dy = 0)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr_(cairo_create(surface_)) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_scale(cr_, scale, scale);
    cairo_translate(cr_, dx, dy);
  }
  ~PixelCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  // The target for painting straight into the pixels (the context scales and moves only).
  PixelTarget target() const {
    PixelTarget t;
    pixelTarget(cr_, t);
    return t;
  }
  uint32_t pixel(int x, int y) const {
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) +
                               static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// The largest difference of a channel between two pixels.
inline int pixelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// The largest distance between the pixels of two canvases of one size.
inline int worstDistance(const PixelCanvas& a, const PixelCanvas& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x)
      worst = std::max(worst, pixelDistance(a.pixel(x, y), b.pixel(x, y)));
  }
  return worst;
}

}  // namespace orvo::testing
