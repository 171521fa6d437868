// Bars that stand close and overlap, as in a chart of many rows, painted in one picture (where
// each bar leaves out what the next one's front paints over whole) against the same bars
// painted one picture each: the same pixels, at every scale; and through cairo where the
// context does more than scale and move.
#include "images/picture_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/images/pixel_canvas.h"

namespace orvo {
namespace {

using testing::PixelCanvas;

std::vector<PictureBar> closeBars() {
  const PictureFill up = pictureFill(GradientFill{"#9cf", "#ffe3bb", 0, false});
  const PictureFill across = pictureFill(GradientFill{"#9cf", "#ffe3bb", -90, true});
  const PictureColour side{0.4, 0.5, 0.6, false}, top{0.7, 0.6, 0.5, false};
  std::vector<PictureBar> bars;
  const double heights[] = {40.5, 12.25, 60, 33.3, 33.3, 5.6, 61.7, 20, 47.9, 0.4};
  for (int i = 0; i < 10; ++i) {
    const double left = 10 + 0.6 * i, bottom = 90.5;
    const double height = heights[i];
    bars.push_back(
        PictureBar{Box{left, bottom - height, 30, height}, 10, side, top, i == 6 ? across : up});
  }
  bars.push_back(PictureBar{Box{20.2, 30.1, 0.3, 50}, 10, side, top, up});           // thin
  bars.push_back(PictureBar{Box{21.7, 40.6, 12, 40}, 4, side, kNoColour, up});       // no top
  bars.push_back(PictureBar{Box{22.1, 45.3, 12, 40}, 4, side, top, PictureFill{}});  // no front
  bars.push_back(PictureBar{Box{22.9, 50.8, 12, 30}, 4, side, top, up});
  return bars;
}

void paintOnePicture(PixelCanvas& canvas, const std::vector<PictureBar>& bars, int scale) {
  ChartPicture picture;
  for (const PictureBar& bar : bars) picture.add(ShapeLayer::kMiddle, bar);
  paintPicture(canvas.cr(), picture, cairo_get_scaled_font(canvas.cr()), scale);
}

TEST(PicturePainter, CloseBarsInOnePictureArePaintedAsEachAlone) {
  const std::vector<PictureBar> bars = closeBars();
  for (const int scale : {1, 2, 3}) {
    PixelCanvas together(140 * scale, 100 * scale, scale), apart(140 * scale, 100 * scale, scale);
    paintOnePicture(together, bars, scale);
    for (const PictureBar& bar : bars) paintOnePicture(apart, {bar}, scale);
    int differing = 0;
    for (int y = 0; y < together.height(); ++y) {
      for (int x = 0; x < together.width(); ++x)
        differing += together.pixel(x, y) != apart.pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << "scale " << scale;
  }
}

// A mirrored context does not only scale and move: its bars are cairo's, the mirror image of
// the direct painting within a few steps (cairo's sloped edges are its own).
TEST(PicturePainter, BarsOnAContextThatMirrorsArePaintedThroughCairo) {
  const std::vector<PictureBar> bars = closeBars();
  PixelCanvas direct(140, 100), mirrored(140, 100);
  cairo_translate(mirrored.cr(), 140, 0);
  cairo_scale(mirrored.cr(), -1, 1);
  paintOnePicture(direct, bars, 1);
  paintOnePicture(mirrored, bars, 1);
  int worst = 0, painted = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 140; ++x) {
      worst =
          std::max(worst, testing::pixelDistance(direct.pixel(x, y), mirrored.pixel(139 - x, y)));
      painted += direct.pixel(x, y) != 0xFFFFFFFFu;
    }
  }
  EXPECT_GT(painted, 3000);
  EXPECT_LE(worst, 8);
}

}  // namespace
}  // namespace orvo
