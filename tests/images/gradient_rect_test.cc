// A gradient rectangle written straight into the pixels against cairo painting the same
// gradient: within a step of a channel everywhere, for every direction the charts use
// and others, at every scale, its edges on whole pixels or within them; left to cairo on a
// rotated context.
#include "images/gradient_rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace orvo {
namespace {

// A white ARGB32 surface with a context scaled by `scale` and moved by (dx, dy).
struct Canvas {
  Canvas(int width, int height, int scale, double dx, double dy)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr(cairo_create(surface)) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, dx, dy);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  uint32_t pixel(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

// cairo's own painting of the gradient over the box.
void paintWithCairo(cairo_t* cr, const Box& b, const PictureFill& f) {
  cairo_pattern_t* p = cairo_pattern_create_linear(f.vector.start.x, f.vector.start.y,
                                                   f.vector.end.x, f.vector.end.y);
  cairo_pattern_add_color_stop_rgb(p, 0, f.from.red, f.from.green, f.from.blue);
  cairo_pattern_add_color_stop_rgb(p, 1, f.to.red, f.to.green, f.to.blue);
  const cairo_matrix_t toBox{1 / b.width, 0, 0, 1 / b.height, -b.left / b.width, -b.top / b.height};
  cairo_pattern_set_matrix(p, &toBox);
  cairo_rectangle(cr, b.left, b.top, b.width, b.height);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

int distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

TEST(GradientRect, PaintsWhatCairoPaintsWithinAStep) {
  const struct {
    double angle;
    bool reversed;
    int scale;
    Box box;
  } cases[] = {
      {0, false, 1, {10, 20, 40, 30}},            // bars: up
      {-90, true, 1, {10, 20, 40, 30}},           // horizontal bars: to the right, reversed
      {-45, true, 1, {3, 5, 120, 37}},            // the plot background
      {-45, true, 3, {3, 5, 120, 37}},            // ... at scale 3
      {30, false, 2, {0, 0, 64, 64}},             // any other angle
      {180, false, 1, {1, 1, 1, 90}},             // one pixel wide
      {135, true, 2, {7, 2, 50.5, 30.5}},         // edges on whole device pixels at scale 2
      {0, false, 1, {10.3, 20.6, 40.2, 30.7}},    // edges within pixels, blended
      {-90, true, 1, {10.45, 5.5, 0.2, 120.25}},  // a bar narrower than a pixel
      {-45, true, 3, {3.1, 5.9, 100.33, 37.5}},
      {0, false, 1, {15.2, 30.4, 0.5, 0.3}},  // within one pixel
  };
  for (const auto& c : cases) {
    const std::string name =
        "angle " + std::to_string(c.angle) + " scale " + std::to_string(c.scale);
    const GradientFill gradient{"#9cf", "#ffe3bb", c.angle, c.reversed};
    const PictureFill fill = pictureFill(gradient);
    Canvas mine(400, 200, c.scale, 4, 6), cairos(400, 200, c.scale, 4, 6);
    ASSERT_TRUE(fillGradientRect(mine.cr, c.box, fill)) << name;
    paintWithCairo(cairos.cr, c.box, fill);
    int worst = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 400; ++x)
        worst = std::max(worst, distance(mine.pixel(x, y), cairos.pixel(x, y)));
    }
    EXPECT_LE(worst, 1) << name;
  }
}

TEST(GradientRect, LeavesARotatedContextToCairoAndStaysOnTheSurface) {
  const PictureFill fill = pictureFill(GradientFill{"#9cf", "#fff", -45, true});
  Canvas canvas(100, 100, 1, 0, 0);
  EXPECT_TRUE(fillGradientRect(canvas.cr, Box{90, -10, 20, 20}, fill)) << "beyond the surface";
  EXPECT_NE(canvas.pixel(95, 5), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.pixel(85, 5), 0xFFFFFFFFu) << "nothing painted beside it";
  cairo_rotate(canvas.cr, 0.1);
  EXPECT_FALSE(fillGradientRect(canvas.cr, Box{10, 10, 20, 20}, fill)) << "a rotated context";
}

}  // namespace
}  // namespace orvo
