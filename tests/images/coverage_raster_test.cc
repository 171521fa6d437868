// Polygons filled straight into the pixels: every pixel laid over by the exact share of its
// area inside, worked out here by clipping the polygon to the pixel; within a few steps of what
// cairo paints for the same faces; hidden pixels left alone; shapes off the surface clipped;
// coordinates that are no numbers or absurdly far off left to cairo.
#include "images/coverage_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/images/pixel_canvas.h"

namespace orvo {
namespace {

using testing::PixelCanvas;
using testing::pixelDistance;
using testing::worstDistance;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The polygon's part on one side of the line x = `at` (keep: x >= at when `above`, else x <= at),
// or of y = `at` when not `vertical`: one step of Sutherland-Hodgman clipping.
std::vector<Point> clipped(const std::vector<Point>& poly, double at, bool vertical, bool above) {
  std::vector<Point> out;
  const auto value = [&](const Point& p) { return vertical ? p.x : p.y; };
  const auto inside = [&](const Point& p) { return above ? value(p) >= at : value(p) <= at; };
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % poly.size()];
    if (inside(p)) out.push_back(p);
    if (inside(p) != inside(q)) {
      const double t = (at - value(p)) / (value(q) - value(p));
      out.push_back(Point{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
    }
  }
  return out;
}

// The area of the polygon inside pixel (x, y).
double areaInPixel(std::vector<Point> poly, int x, int y) {
  poly = clipped(poly, x, true, true);
  poly = clipped(poly, x + 1, true, false);
  poly = clipped(poly, y, false, true);
  poly = clipped(poly, y + 1, false, false);
  double twice = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % poly.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  return std::abs(twice) / 2;
}

// White under black laid over it by the share `area`.
uint32_t greyOf(double area) {
  const auto m = static_cast<uint32_t>(std::lround(area * 255));
  return kBlack | (255 - m) * 0x010101u;
}

bool fillBlack(PixelCanvas& canvas, const std::vector<Point>& poly,
               const HiddenPixels& hidden = HiddenPixels{}) {
  PolygonFiller filler;
  PixelBox painted;
  return filler.fill(canvas.target(), poly.data(), poly.size(), kBlack, hidden, painted);
}

std::vector<Point> barSide(const Box& front, double depth) {
  const BarFaces faces = barFaces(front, depth);
  return {faces.side.begin(), faces.side.end()};
}

TEST(PolygonFiller, CoversEachPixelByTheShareOfItsAreaInside) {
  const struct {
    const char* name;
    std::vector<Point> poly;
  } cases[] = {
      {"a box with its edges within pixels",
       {{3.25, 4.5}, {17.75, 4.5}, {17.75, 20.2}, {3.25, 20.2}}},
      {"the same drawn the other way round",
       {{3.25, 4.5}, {3.25, 20.2}, {17.75, 20.2}, {17.75, 4.5}}},
      {"a triangle whose slope runs through pixel corners", {{5, 5}, {25, 5}, {5, 25}}},
      {"a sliver across many pixels of a row", {{2.1, 3}, {30.7, 3.3}, {2.1, 3.6}}},
      {"a steep sliver", {{10.2, 1.5}, {11.1, 28.7}, {10.6, 1.5}}},
      {"a bar's side face", barSide(Box{10.3, 8.6, 12, 15.2}, 4)},
      {"a bar's side face, edges on whole pixels", barSide(Box{10, 8, 12, 15}, 10)},
      {"a concave polygon",
       {{2.5, 2.5}, {20.5, 2.5}, {20.5, 8.3}, {8.7, 8.3}, {8.7, 26.1}, {2.5, 26.1}}},
      {"within one pixel", {{10.2, 10.1}, {10.7, 10.1}, {10.7, 10.9}, {10.2, 10.9}}},
      {"partly off the surface on every side", {{-5.5, -3.2}, {50.3, -4}, {45, 40.7}, {-8, 33}}},
      {"a slope coming onto the surface from its left",
       {{-12, 1.5}, {30, 1.5}, {30, 28.5}, {6.3, 28.5}}},
      {"a slope leaving the surface on its right", {{2, 1.5}, {33.2, 1.5}, {47, 28.5}, {2, 28.5}}},
      {"far wider than the surface", {{-9e5, 5.5}, {9e5, 5.5}, {9e5, 12.25}, {-9e5, 12.25}}},
      {"wholly left of the surface", {{-20, -5}, {-3, 2}, {-10, 20}}},
      {"wholly below the surface", {{3, 31}, {20, 40}, {5, 33}}},
      {"without area: three points on a line", {{5, 5}, {20, 20}, {12.5, 12.5}}},
      {"without area: one point", {{7.5, 7.5}, {7.5, 7.5}, {7.5, 7.5}}},
      {"two points", {{3, 3}, {20, 20}}},
  };
  for (const auto& c : cases) {
    PixelCanvas canvas(40, 30);
    ASSERT_TRUE(fillBlack(canvas, c.poly)) << c.name;
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const double area = c.poly.size() < 3 ? 0 : areaInPixel(c.poly, x, y);
        const int d = pixelDistance(canvas.pixel(x, y), greyOf(area));
        if (d > worst) worst = d, wx = x, wy = y;
      }
    }
    EXPECT_LE(worst, 1) << c.name << ": pixel " << wx << "," << wy;
  }
}

TEST(PolygonFiller, PaintsBarFacesAsCairoDoesWithinAFewSteps) {
  for (const double scale : {1.0, 2.0, 3.0}) {
    for (const double left : {10.0, 10.3, 10.5, 10.85}) {
      const BarFaces faces = barFaces(Box{left, 12.4, 30, 60.7}, 10);
      for (const auto& face : {std::vector<Point>(faces.side.begin(), faces.side.end()),
                               std::vector<Point>(faces.top.begin(), faces.top.end())}) {
        PixelCanvas mine(160, 240, scale), cairos(160, 240, scale);
        std::vector<Point> device;
        device.reserve(face.size());
        for (const Point& p : face) device.push_back(Point{p.x * scale, p.y * scale});
        ASSERT_TRUE(fillBlack(mine, device));
        cairo_move_to(cairos.cr(), face[0].x, face[0].y);
        for (const Point& p : face) cairo_line_to(cairos.cr(), p.x, p.y);
        cairo_close_path(cairos.cr());
        cairo_set_source_rgb(cairos.cr(), 0, 0, 0);
        cairo_fill(cairos.cr());
        // cairo works a sloped edge's cover out from a few sub-rows of each pixel, which puts
        // it a few steps from the exact share.
        EXPECT_LE(worstDistance(mine, cairos), 8) << "scale " << scale << " left " << left;
      }
    }
  }
}

// A pixel of a hidden box is either left white or painted as without the boxes; every other
// pixel is painted as without them.
TEST(PolygonFiller, LeavesTheHiddenPixelsAndPaintsTheRestAsWithoutThem) {
  const std::vector<Point> side = barSide(Box{10.3, 6.6, 12.4, 15.2}, 4);
  const PixelBox front{11, 7, 22, 21};
  const struct {
    const char* name;
    HiddenPixels hidden;
  } cases[] = {
      {"the bar's own front", HiddenPixels{front}},
      {"and the next bar's, overlapping it", HiddenPixels{front, PixelBox{12, 12, 23, 21}}},
      {"and one apart from it", HiddenPixels{front, PixelBox{24, 2, 28, 25}}},
      {"a box beside the face only", HiddenPixels{PixelBox{24, 2, 28, 25}}},
  };
  const auto inside = [](const PixelBox& b, int x, int y) {
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
  };
  for (const auto& c : cases) {
    PixelCanvas whole(40, 30), part(40, 30);
    ASSERT_TRUE(fillBlack(whole, side));
    ASSERT_TRUE(fillBlack(part, side, c.hidden));
    int leftOut = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const uint32_t p = part.pixel(x, y), w = whole.pixel(x, y);
        if (p == w) continue;
        EXPECT_EQ(p, kWhite) << c.name << ": " << x << "," << y;
        EXPECT_TRUE(inside(front, x, y) || inside(PixelBox{12, 12, 23, 21}, x, y) ||
                    inside(PixelBox{24, 2, 28, 25}, x, y))
            << c.name << ": " << x << "," << y;
        ++leftOut;
      }
    }
    EXPECT_GT(leftOut, 0) << c.name;
  }
}

TEST(PolygonFiller, LeavesCoordinatesThatAreNoNumbersOrFarOffToCairo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::vector<Point> poly;
  } cases[] = {
      {"not a number", {{5, 5}, {nan, 5}, {5, 20}}},
      {"infinite", {{5, 5}, {20, 5}, {5, inf}}},
      {"beyond a million pixels", {{5, 5}, {2e6, 5}, {5, 20}}},
      {"huge", {{-1e300, 5}, {1e300, 5}, {5, 20}}},
  };
  for (const auto& c : cases) {
    PixelCanvas canvas(40, 30);
    EXPECT_FALSE(fillBlack(canvas, c.poly)) << c.name;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.pixel(x, y), kWhite) << c.name;
    }
  }
}

}  // namespace
}  // namespace orvo
