// A gradient rectangle written straight into the pixels against cairo painting the same
// gradient: within a step of a channel everywhere, for every direction the charts use
// and others, at every scale, its edges on whole pixels or within them; left to cairo on a
// rotated context.
#include "images/gradient_rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/images/pixel_canvas.h"

namespace orvo {
namespace {

using testing::PixelCanvas;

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
    PixelCanvas mine(400, 200, c.scale, 4, 6), cairos(400, 200, c.scale, 4, 6);
    ASSERT_TRUE(fillGradientRect(mine.cr(), c.box, fill)) << name;
    paintWithCairo(cairos.cr(), c.box, fill);
    EXPECT_LE(testing::worstDistance(mine, cairos), 1) << name;
  }
}

TEST(GradientRect, LeavesARotatedContextToCairoAndStaysOnTheSurface) {
  const PictureFill fill = pictureFill(GradientFill{"#9cf", "#fff", -45, true});
  PixelCanvas canvas(100, 100, 1, 0, 0);
  EXPECT_TRUE(fillGradientRect(canvas.cr(), Box{90, -10, 20, 20}, fill)) << "beyond the surface";
  EXPECT_NE(canvas.pixel(95, 5), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.pixel(85, 5), 0xFFFFFFFFu) << "nothing painted beside it";
  cairo_rotate(canvas.cr(), 0.1);
  EXPECT_FALSE(fillGradientRect(canvas.cr(), Box{10, 10, 20, 20}, fill)) << "a rotated context";
}

}  // namespace
}  // namespace orvo
