// A box's outline stroked straight into the pixels: the box grown by half the line less the
// box shrunk by it, pixel for pixel what cairo strokes for the same rectangle at every scale,
// with edges on whole pixels or within them, boxes narrower than the line, partly off the
// surface; coordinates that are no numbers or absurdly far off left to cairo.
#include "images/box_frame.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/images/pixel_canvas.h"

namespace orvo {
namespace {

using testing::PixelCanvas;
using testing::worstDistance;

constexpr uint32_t kBlack = 0xFF000000u;

bool strokeBlack(PixelCanvas& canvas, const Box& box, double scale) {
  const Box device{box.left * scale, box.top * scale, box.width * scale, box.height * scale};
  PixelBox painted;
  return strokeBoxFrame(canvas.target(), device, scale, scale, kBlack, HiddenPixels{}, painted);
}

TEST(BoxFrame, CoversThePixelsOfTheLineByTheirShare) {
  PixelCanvas canvas(40, 30);
  ASSERT_TRUE(strokeBlack(canvas, Box{10, 10, 10, 5}, 1));
  const struct {
    int x, y;
    uint32_t grey;
  } cases[] = {
      {9, 9, 0xFFBFBFBF},    // a corner: a quarter of it
      {9, 12, 0xFF7F7F7F},   // the left side: half of each of two columns
      {10, 12, 0xFF7F7F7F},  //
      {15, 9, 0xFF7F7F7F},   // the top
      {15, 15, 0xFF7F7F7F},  // the bottom
      {15, 12, 0xFFFFFFFF},  // inside
      {8, 12, 0xFFFFFFFF},   // outside
  };
  for (const auto& c : cases) EXPECT_EQ(canvas.pixel(c.x, c.y), c.grey) << c.x << "," << c.y;
}

TEST(BoxFrame, StrokesWhatCairoStrokesToThePixel) {
  const struct {
    Box box;
    double scale;
  } cases[] = {
      {{10, 10, 40, 30}, 1},         {{10.5, 10.5, 40, 30}, 1},    {{10.3, 20.6, 40.2, 30.7}, 1},
      {{10.3, 20.6, 40.2, 30.7}, 2}, {{3.1, 5.9, 30.33, 37.5}, 3}, {{10.45, 5.5, 0.2, 60.25}, 1},
      {{10.45, 5.5, 0.7, 0.4}, 2},   {{-5.2, -3.7, 30, 20}, 1},    {{90.4, 50.2, 40, 40}, 1},
      {{4.6, 7.1, 1.6, 1.2}, 3},
  };
  for (const auto& c : cases) {
    PixelCanvas mine(120, 100), cairos(120, 100, c.scale);
    ASSERT_TRUE(strokeBlack(mine, c.box, c.scale));
    cairo_rectangle(cairos.cr(), c.box.left, c.box.top, c.box.width, c.box.height);
    cairo_set_source_rgb(cairos.cr(), 0, 0, 0);
    cairo_set_line_width(cairos.cr(), 1);
    cairo_stroke(cairos.cr());
    EXPECT_EQ(worstDistance(mine, cairos), 0)
        << c.box.left << "," << c.box.top << " " << c.box.width << "x" << c.box.height << " scale "
        << c.scale;
  }
}

TEST(BoxFrame, LeavesCoordinatesThatAreNoNumbersOrFarOffToCairo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Box& box :
       {Box{nan, 5, 10, 10}, Box{5, 5, std::numeric_limits<double>::infinity(), 10},
        Box{5, 5, 10, 3e6}}) {
    PixelCanvas canvas(40, 30);
    EXPECT_FALSE(strokeBlack(canvas, box, 1));
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.pixel(x, y), 0xFFFFFFFFu);
    }
  }
}

}  // namespace
}  // namespace orvo
