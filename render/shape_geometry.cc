// The numbers of the chart shapes, shared by the drawing outputs.
#include "render/shape_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/convert.h"
#include "platform/error.h"

namespace orvo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A length without a unit is in EMU; every stroke is drawn at least one pixel wide.
constexpr double kEmuPerPixel = 9525;
constexpr std::string_view kBackgroundColour = "#9cf";
// The default second fill colour.
constexpr std::string_view kWhite = "#fff";

// The value of a placement text the background writes as it stands, when it reads as a number.
std::optional<double> placementNumber(std::string_view text) {
  // CDbl throws ScriptError for a text it cannot read as a number. Catching it here turns that
  // failure into an absent value, which makes backgroundBox return nothing.
  try {
    return CDbl(Variant(text));
  } catch (const ScriptError&) {
    return std::nullopt;
  }
}

// Pixels per unit of a CSS length unit; nothing for an unknown unit.
std::optional<double> pixelsPerUnit(std::string_view unit) {
  // A bare 9525 is 1 px and "1.5pt" is 2 px. Units match only in lower case and without spaces
  // around them.
  if (unit.empty()) return 1 / kEmuPerPixel;
  if (unit == "px") return 1.0;
  if (unit == "pt") return 4.0 / 3;
  if (unit == "pc") return 16.0;
  if (unit == "in") return 96.0;
  if (unit == "cm") return 96 / 2.54;
  if (unit == "mm") return 96 / 25.4;
  return std::nullopt;
}

}  // namespace

std::optional<Box> backgroundBox(const BackgroundPlacement& placement) {
  const std::optional<double> top = placementNumber(placement.top);
  const std::optional<double> width = placementNumber(placement.width);
  const std::optional<double> height = placementNumber(placement.height);
  if (!top || !width || !height) return std::nullopt;
  return normalizedBox(Box{placement.left, *top, *width, *height});
}

Box titleBox(double left, double top, double width) { return {left, top, width, kTitleHeight}; }

Box swatchBox(double left, double top) { return {left, top, kSwatchWidth, kSwatchHeight}; }

// White is `from()` because of the swap. At -45 degrees the vector runs from (0,1) to (1,0), so
// white lies bottom left and the blue top right.
GradientFill backgroundFill() { return {kBackgroundColour, kWhite, -45, true}; }

GradientFill barFill(std::string_view strong, std::string_view light, BarGradient gradient) {
  // Vertical puts `strong` at the bottom and `light` at the top; the other case runs from `light`
  // on the left to `strong` on the right.
  return gradient == BarGradient::kVertical ? GradientFill{strong, light, 0, false}
                                            : GradientFill{strong, light, -90, true};
}

GradientFill swatchFill(std::string_view fill, std::string_view fill2) {
  return {fill, fill2, 0, true};
}

GradientFill sectorFill(std::string_view light, std::string_view strong) {
  return {light, strong, 0, true};
}

GradientVector gradientVector(double angle) {
  const double radians = angle * (kPi / 180);
  // Both signs are negative because y grows downwards: angle 0 gives (0,-1), which is up.
  double vx = -std::sin(radians), vy = -std::cos(radians);
  // For a finite angle the larger component is at least about 0.707, so the divisions below never
  // meet zero.
  const double span = std::max(std::abs(vx), std::abs(vy));
  vx = std::round(vx / span * 1e12) / 1e12 + 0.0;
  // At -90 degrees the cosine leaves a residue near 6e-17, which rounds to zero; adding 0.0 turns
  // a negative zero into a plain one.
  vy = std::round(vy / span * 1e12) / 1e12 + 0.0;
  return {{0.5 - vx / 2, 0.5 - vy / 2}, {0.5 + vx / 2, 0.5 + vy / 2}};
}

Point ellipsePoint(const Box& box, double units) {
  const double rx = box.width / 2, ry = box.height / 2;
  const double radians = units / 65536 * (kPi / 180);
  // The sine is subtracted because y grows downwards: 5898240 units are 90 degrees and give the
  // top of the ellipse.
  return {(box.left + rx) + rx * std::cos(radians), (box.top + ry) - ry * std::sin(radians)};
}

SectorArc sectorArc(const Box& box, double start, double sweep, std::optional<Point> first) {
  const double rx = box.width / 2, ry = box.height / 2;
  return {Point{box.left + rx, box.top + ry},
          std::abs(rx),
          std::abs(ry),
          first ? *first : ellipsePoint(box, start),
          ellipsePoint(box, start + sweep / 2),
          ellipsePoint(box, start + sweep),
          sweep < 0};
}

double strokeWidth(std::string_view weight) {
  while (!weight.empty() && weight.front() == ' ') weight.remove_prefix(1);
  while (!weight.empty() && weight.back() == ' ') weight.remove_suffix(1);
  double number = 0;
  // from_chars stops at the first character after the number, so "1.5pt" leaves `end` at "pt". It
  // also accepts "inf" and "nan", hence the isfinite test.
  auto [end, ec] = std::from_chars(weight.data(), weight.data() + weight.size(), number);
  if (ec != std::errc() || !std::isfinite(number)) return 1;
  const std::optional<double> scale =
      pixelsPerUnit({end, static_cast<size_t>(weight.data() + weight.size() - end)});
  if (!scale) return 1;
  // "1.5pt" gives 2, while a bare 1.5 is a tiny fraction of a pixel and is raised to 1, as is a
  // negative number.
  return std::max(number * *scale, 1.0);
}

DashPattern dashPattern(double lineType, double width) {
  // In stroke widths, by line type code from 2.
  static constexpr std::array<std::array<int, 6>, 6> kPatterns = {{
      {1, 1},
      {4, 3},
      {4, 3, 1, 3},
      {8, 3},
      {8, 3, 1, 3},
      {8, 3, 1, 3, 1, 3},
  }};
  DashPattern pattern;
  for (int code = 2; code <= 7; ++code) {
    if (lineType != code) continue;
    for (int units : kPatterns[static_cast<size_t>(code - 2)]) {
      // Shorter rows are filled up with zeros, so a zero ends the pattern. Code 3 at width 2 gives
      // 8 and 6.
      if (units == 0) break;
      pattern.lengths[pattern.count++] = units * width;
    }
  }
  return pattern;
}

Box CoveredArea::frame() const {
  const double left = std::floor(minX_), top = std::floor(minY_);
  // The size is measured from the rounded corner: 1.8 to 3.2 becomes left 1, width 3.
  return {left, top, std::ceil(maxX_) - left, std::ceil(maxY_) - top};
}

}  // namespace orvo
