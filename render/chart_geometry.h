// Geometry shared by the bar and line charts: the plot area to the right of a 70 px label
// column, and the five value-scale steps along an axis.
#pragma once

#include <cmath>

namespace orvo {

// A plot area of `width` x `height` whose label column starts at (x, y): the column spans
// x .. x + 70, the plot left() .. right() and y .. bottom().
struct PlotArea {
  static constexpr double kLabelColumn = 70;
  // Ticks of the value scale start this far left of the plot.
  static constexpr double kTickLength = 15;

  double x;
  double y;
  double width;
  double height;

  double left() const { return x + kLabelColumn; }
  double right() const { return (x + width) + kLabelColumn; }
  double bottom() const { return y + height; }
  double tickStart() const { return x + (kLabelColumn - kTickLength); }
};

// Calls step(c) for the scale steps along an axis of `length` px: c starts at 0 and grows
// by length / 5 (accumulated by addition) while c <= length - 1, which gives five steps for
// any length of 5 px or more and none for a length below 1.
template <typename Step>
void forEachScaleStep(double length, Step step) {
  if (!std::isfinite(length)) return;
  const double increment = length / 5;
  for (double c = 0; c <= length - 1; c += increment) step(c);
}

}  // namespace orvo
