// The shapes' numbers every drawing output shares: where a bar's faces, a sector's arcs, a
// marker, a label's anchor and a gradient's vector lie, the shades, dashes and stroke widths,
// and the frame around what a drawing covers.
#include "render/shape_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orvo {
namespace {

void expectPoint(Point actual, double x, double y, const char* what) {
  EXPECT_NEAR(actual.x, x, 1e-9) << what;
  EXPECT_NEAR(actual.y, y, 1e-9) << what;
}

TEST(ShapeGeometry, ABarOfNegativeHeightHangsBelowItsTopWithItsFacesUpAndRight) {
  // A bar computed 40 px high upwards from y = 100: the front is 60..100, the extrusion 5 px.
  const BarFaces faces = barFaces(Box{10, 100, 20, -40}, 5);
  EXPECT_EQ(faces.front.left, 10);
  EXPECT_EQ(faces.front.top, 60);
  EXPECT_EQ(faces.front.width, 20);
  EXPECT_EQ(faces.front.height, 40);
  const Point side[] = {{10, 60}, {30, 60}, {35, 55}, {35, 95}, {30, 100}};
  const Point top[] = {{10, 60}, {15, 55}, {35, 55}, {30, 60}};
  for (size_t i = 0; i < 5; ++i) expectPoint(faces.side[i], side[i].x, side[i].y, "side");
  for (size_t i = 0; i < 4; ++i) expectPoint(faces.top[i], top[i].x, top[i].y, "top");
}

TEST(ShapeGeometry, ShadesAreEveryChannelScaledAndRoundedHalfUp) {
  struct Case {
    const char* colour;
    double factor;
    std::optional<Rgb> shade;
  };
  const Case cases[] = {
      {"#ff0000", kBarSideShade, Rgb{153, 0, 0}},
      {"#F0f", kBarTopShade, Rgb{204, 0, 204}},  // short form, either case
      {"#050505", 0.5, Rgb{3, 3, 3}},            // 2.5 rounds up
      {"#0a0b0c", 1, Rgb{10, 11, 12}},
      {"red", 0.6, std::nullopt},  // no hex colour: as given
      {"#12345g", 0.6, std::nullopt},
      {"#1234", 0.6, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const std::optional<Rgb> rgb = parseHexColour(c.colour);
    ASSERT_EQ(rgb.has_value(), c.shade.has_value());
    if (rgb) {
      EXPECT_EQ(darkerShade(*rgb, c.factor), *c.shade);
    }
  }
}

TEST(ShapeGeometry, GradientsRunUpAtAngleZeroAndTurnCounterClockwise) {
  struct Case {
    double angle;
    Point start, end;
  };
  const Case cases[] = {
      {0, {0.5, 1}, {0.5, 0}},    // from the bottom up
      {-90, {0, 0.5}, {1, 0.5}},  // left to right
      {-45, {0, 1}, {1, 0}},      // corner to corner
      {90, {1, 0.5}, {0, 0.5}},   // right to left
      {180, {0.5, 0}, {0.5, 1}},  // top down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const GradientVector v = gradientVector(c.angle);
    // Exact, so that written out the components read 0, 0.5 and 1.
    EXPECT_EQ(v.start.x, c.start.x);
    EXPECT_EQ(v.start.y, c.start.y);
    EXPECT_EQ(v.end.x, c.end.x);
    EXPECT_EQ(v.end.y, c.end.y);
  }
  // The colour order: reversed fills start at their second colour.
  EXPECT_EQ(barFill("#0f0", "#dfd", BarGradient::kVertical).from(), "#0f0");
  EXPECT_EQ(barFill("#0f0", "#dfd", BarGradient::kHorizontal).from(), "#dfd");
  EXPECT_EQ(sectorFill("#dfd", "#0f0").from(), "#0f0");
  EXPECT_EQ(backgroundFill().from(), "#fff");
  EXPECT_TRUE(swatchFill("#abc", "#abc").plain());
}

TEST(ShapeGeometry, SectorsTurnCounterClockwiseFromThreeOClockInTwoHalves) {
  const Box box{100, 50, 200, 100};  // centre 200,100, radii 100 and 50
  constexpr double kDegree = 65536;
  const SectorArc quarter = sectorArc(box, 0, 90 * kDegree);
  expectPoint(quarter.centre, 200, 100, "centre");
  expectPoint(quarter.first, 300, 100, "first");  // three o'clock
  expectPoint(quarter.middle, 200 + 100 * std::sqrt(0.5), 100 - 50 * std::sqrt(0.5), "middle");
  expectPoint(quarter.last, 200, 50, "last");  // twelve o'clock: up on the page
  EXPECT_FALSE(quarter.clockwise);
  const SectorArc back = sectorArc(box, 0, -90 * kDegree);
  expectPoint(back.last, 200, 150, "clockwise last");
  EXPECT_TRUE(back.clockwise);
  // A full turn ends where it starts, through the opposite point.
  const SectorArc full = sectorArc(box, 0, 360 * kDegree);
  expectPoint(full.middle, 100, 100, "full middle");
  expectPoint(full.last, full.first.x, full.first.y, "full last");
  // A box of negative size is mirrored about its centre; the arc radii stay positive.
  const SectorArc mirrored = sectorArc(Box{300, 150, -200, -100}, 0, 90 * kDegree);
  expectPoint(mirrored.centre, 200, 100, "mirrored centre");
  expectPoint(mirrored.first, 100, 100, "mirrored first");
  EXPECT_EQ(mirrored.radiusX, 100);
  EXPECT_EQ(mirrored.radiusY, 50);
}

TEST(ShapeGeometry, DashPatternsAndStrokeWidthsByCode) {
  struct Dash {
    double lineType;
    std::vector<double> lengths;  // for a 2 px stroke
  };
  const Dash dashes[] = {
      {1, {}},
      {2, {2, 2}},
      {3, {8, 6}},
      {4, {8, 6, 2, 6}},
      {5, {16, 6}},
      {6, {16, 6, 2, 6}},
      {7, {16, 6, 2, 6, 2, 6}},
      {8, {}},
      {2.5, {}},
  };
  for (const Dash& d : dashes) {
    SCOPED_TRACE(d.lineType);
    const DashPattern pattern = dashPattern(d.lineType, 2);
    ASSERT_EQ(pattern.count, d.lengths.size());
    for (size_t i = 0; i < pattern.count; ++i) EXPECT_EQ(pattern.lengths[i], d.lengths[i]);
  }
  struct Width {
    const char* weight;
    double px;
  };
  const Width widths[] = {
      {"1.5", 1},    // 1.5 EMU, at least a pixel
      {"19050", 2},  // EMU
      {" 3px ", 3},   {"1.5pt", 2}, {"1in", 96},
      {"2.54cm", 96}, {"0.5pc", 8}, {"2em", 1},  // no length VML knows
      {"wide", 1},    {"", 1},
  };
  for (const Width& w : widths) EXPECT_DOUBLE_EQ(strokeWidth(w.weight), w.px) << w.weight;
}

TEST(ShapeGeometry, MarkersAndDotsByPointTypeAndLayer) {
  const MarkerShape square = markerShape(2, 10, 20);
  EXPECT_EQ(square.kind, MarkerShape::Kind::kSquare);
  EXPECT_EQ(square.layer, ShapeLayer::kTop);  // above the lines
  EXPECT_EQ(square.bounds.left, 8);
  EXPECT_EQ(square.bounds.top, 18);
  EXPECT_EQ(square.bounds.width, 4);
  const MarkerShape circle = markerShape(3, 10, 20);
  EXPECT_EQ(circle.kind, MarkerShape::Kind::kCircle);
  EXPECT_EQ(circle.layer, ShapeLayer::kMiddle);
  EXPECT_EQ(circle.radius, 2);
  for (double none : {1.0, 4.0, 0.0}) {
    EXPECT_EQ(markerShape(none, 10, 20).kind, MarkerShape::Kind::kNone) << none;
  }
  EXPECT_EQ(dotShape(10, 20).layer, ShapeLayer::kTop);
}

TEST(ShapeGeometry, LabelTextsStandInFromTheEdgeTheyAlignTo) {
  const Box box{100, 40, 70, 18};
  struct Case {
    Align align;
    double x;
    TextAnchor anchor;
  };
  const Case cases[] = {{Align::kLeft, 103, TextAnchor::kStart},
                        {Align::kCenter, 135, TextAnchor::kMiddle},
                        {Align::kRight, 167, TextAnchor::kEnd}};
  for (const Case& c : cases) {
    const LabelPlacement p = labelPlacement(box, c.align);
    EXPECT_EQ(p.anchor.x, c.x);
    EXPECT_EQ(p.anchor.y, 49);  // centred vertically
    EXPECT_EQ(p.textAnchor, c.anchor);
  }
  // A box of negative size is empty at its corner, not moved.
  const LabelPlacement empty = labelPlacement(Box{100, 40, -70, -18}, Align::kRight);
  EXPECT_EQ(empty.box.left, 100);
  EXPECT_EQ(empty.box.width, 0);
  EXPECT_EQ(empty.anchor.x, 97);
}

TEST(ShapeGeometry, TheFrameRoundsWhatIsCoveredOutwardsAndSkipsWhatIsNotFinite) {
  CoveredArea area;
  EXPECT_TRUE(area.empty());
  area.cover(std::numeric_limits<double>::quiet_NaN(), 0);
  area.cover(0, std::numeric_limits<double>::infinity());
  EXPECT_TRUE(area.empty());
  area.cover(10.5, 20.25);
  area.cover(Box{12, 18.5, 30.2, -1});
  const Box frame = area.frame();
  EXPECT_EQ(frame.left, 10);
  EXPECT_EQ(frame.top, 17);    // 18.5 - 1
  EXPECT_EQ(frame.width, 33);  // up to 42.2
  EXPECT_EQ(frame.height, 4);  // up to 20.25
  // Lines carry flip:y: they are seen mirrored in their bounding box.
  const LineEnds seen = mirroredLine(1, 2, 3, 4);
  expectPoint(seen.from, 1, 4, "from");
  expectPoint(seen.to, 3, 2, "to");
  EXPECT_FALSE(backgroundBox({0, "10", "wide", "5"}).has_value());
  const std::optional<Box> background = backgroundBox({5, "10", "-20", "30"});
  ASSERT_TRUE(background.has_value());
  EXPECT_EQ(background->left, -15);
}

}  // namespace
}  // namespace orvo
