// A polygon's exact area coverage, a row of cells at a time.
#include "images/coverage_raster.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

bool usable(const Point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= kMaxDeviceCoordinate &&
         std::abs(p.y) <= kMaxDeviceCoordinate;
}

}  // namespace

bool PolygonFiller::fill(const PixelTarget& target, const Point* points, size_t count,
                         uint32_t colour, const HiddenPixels& hidden, PixelBox& painted) {
  painted = PixelBox{};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!usable(points[i])) return false;
    minX = i == 0 ? points[i].x : std::min(minX, points[i].x);
    maxX = i == 0 ? points[i].x : std::max(maxX, points[i].x);
    minY = i == 0 ? points[i].y : std::min(minY, points[i].y);
    maxY = i == 0 ? points[i].y : std::max(maxY, points[i].y);
  }
  if (count < 3) return true;
  painted = PixelBox{std::max(0, static_cast<int>(std::floor(minX))),
                     std::max(0, static_cast<int>(std::floor(minY))),
                     std::min(target.width, static_cast<int>(std::ceil(maxX))),
                     std::min(target.height, static_cast<int>(std::ceil(maxY)))};
  if (painted.empty()) return true;
  edges_.clear();
  for (size_t i = 0; i < count; ++i) {
    const Point& p = points[i];
    const Point& q = points[i + 1 == count ? 0 : i + 1];
    if (p.y == q.y) continue;
    const Point& upper = p.y < q.y ? p : q;
    const Point& lower = p.y < q.y ? q : p;
    edges_.push_back(Edge{upper.y, lower.y, upper.x, lower.x,
                          (lower.x - upper.x) / (lower.y - upper.y), p.y < q.y ? 1.0 : -1.0});
  }
  left_ = painted.left;
  right_ = painted.right;
  const size_t cells = static_cast<size_t>(right_ - left_) + 1;
  if (cover_.size() < cells) {
    cover_.assign(cells, 0);
    area_.assign(cells, 0);
    marked_.assign(cells, 0);
  }
  steadyRuns_ = false;
  for (int y = painted.top; y < painted.bottom;)
    y += paintRows(target, y, painted.bottom, colour, hidden);
  return true;
}

// A row's pieces are worked out again only where they may differ from the row above: a row
// is steady when each edge in it crosses it whole and either runs straight down or lies within
// a stretch whose pieces are pushed to one side; steady rows with the same edges so and the same
// hidden stretch are covered alike, so the runs of the first are laid again on the others.
int PolygonFiller::paintRows(const PixelTarget& target, int y, int bottom, uint32_t colour,
                             const HiddenPixels& hidden) {
  setHidden(y, hidden);
  uint64_t key = 0;
  const bool steady = rowPieces(y, key);
  const bool again = steady && steadyRuns_ && key == steadyKey_ &&
                     hiddenLeft_ == steadyHiddenLeft_ && hiddenRight_ == steadyHiddenRight_;
  if (again) {
    layRuns(target.row(y), colour);
  } else {
    for (const Piece& p : pieces_) addPiece(p.xa, p.ya, p.xb, p.yb, p.winding);
    runs_.clear();
    sweepRow(target.row(y), colour);
    steadyRuns_ = steady;
    steadyKey_ = key;
    steadyHiddenLeft_ = hiddenLeft_;
    steadyHiddenRight_ = hiddenRight_;
  }
  if (!steady) return 1;
  // The rows down to `end` are like this one when the last of them is: each edge's x changes
  // monotonically down them.
  const int end = std::min(bottom, steadyUntil(y, hidden));
  if (end <= y + 1) return 1;
  setHidden(end - 1, hidden);
  uint64_t lastKey = 0;
  if (!rowPieces(end - 1, lastKey) || lastKey != key || hiddenLeft_ != steadyHiddenLeft_ ||
      hiddenRight_ != steadyHiddenRight_) {
    return 1;
  }
  for (int r = y + 1; r < end; ++r) layRuns(target.row(r), colour);
  return end - y;
}

void PolygonFiller::setHidden(int y, const HiddenPixels& hidden) {
  hidden.rowStretch(y, left_, right_, hiddenLeft_, hiddenRight_);
}

bool PolygonFiller::rowPieces(int y, uint64_t& key) {
  const double rowTop = y, rowBottom = y + 1.0;
  pieces_.clear();
  key = 0;
  bool steady = edges_.size() <= kMostSteadyEdges;
  for (size_t i = 0; i < edges_.size(); ++i) {
    const Edge& e = edges_[i];
    if (e.top >= rowBottom || e.bottom <= rowTop) continue;
    const double ya = std::max(e.top, rowTop), yb = std::min(e.bottom, rowBottom);
    const double xa = ya == e.top ? e.xTop : e.xTop + (ya - e.top) * e.slope;
    const double xb = yb == e.bottom ? e.xBottom : e.xTop + (yb - e.top) * e.slope;
    pieces_.push_back(Piece{xa, ya, xb, yb, e.winding});
    if (!steady) continue;
    const uint64_t kind = ya == rowTop && yb == rowBottom ? steadyKind(xa, xb) : 0;
    steady = kind != 0;
    key |= kind << (2 * i);
  }
  return steady;
}

// Below steady row `y`, the first row that may differ: where an edge begins or ends, the hidden
// stretch begins or ends, or a sloping edge may leave the stretch it lies in.
int PolygonFiller::steadyUntil(int y, const HiddenPixels& hidden) const {
  int end = std::max(hidden.nextChange(y), y + 1);
  const auto below = [&](double at) {
    end = std::min(end, static_cast<int>(std::clamp(std::floor(at), y + 1.0, 1.0 * end)));
  };
  for (const Edge& e : edges_) {
    if (e.top >= y + 1) {
      below(e.top);
      continue;
    }
    if (e.bottom <= y) continue;
    below(e.bottom);
    if (e.slope == 0) continue;
    const double x = e.xTop + (y - e.top) * e.slope;
    const double side =
        x < left_ ? (e.slope > 0 ? left_ : -HUGE_VAL) : (e.slope > 0 ? hiddenRight_ : hiddenLeft_);
    if (std::isfinite(side)) below(e.top + (side - e.xTop) / e.slope);
  }
  return end;
}

void PolygonFiller::layRuns(uint32_t* row, uint32_t colour) const {
  for (const Run& run : runs_) blendRun(row, run.from, run.to, colour, run.mask);
}

// 1 for a piece straight down, 2 for one left of the surface, 3 for one within the hidden
// stretch, 0 for any other.
uint64_t PolygonFiller::steadyKind(double xa, double xb) const {
  if (xa == xb) return 1;
  const double lo = std::min(xa, xb), hi = std::max(xa, xb);
  if (hi < left_) return 2;
  if (hiddenLeft_ < hiddenRight_ && lo >= hiddenLeft_ && hi < hiddenRight_) return 3;
  return 0;
}

// Left of the surface, a piece covers every pixel right of it: it is pushed to the first
// column. In the hidden stretch it is pushed to the stretch's right end. Right of the surface
// it covers nothing there.
void PolygonFiller::addPiece(double xa, double ya, double xb, double yb, double winding) {
  const double left = left_, right = right_;
  const double lo = std::min(xa, xb), hi = std::max(xa, xb);
  const bool hiding = hiddenLeft_ < hiddenRight_;
  // Most pieces lie within one stretch.
  if (lo >= left && hi <= right && (!hiding || hi < hiddenLeft_ || lo >= hiddenRight_)) {
    addCells(xa, ya, xb, yb, winding);
    return;
  }
  if (hiding && lo >= hiddenLeft_ && hi < hiddenRight_) {
    const double to = hiddenRight_;
    if (hiddenRight_ < right_) addCell(hiddenRight_, to, ya, to, yb, winding);
    return;
  }
  addStretch(xa, ya, xb, yb, winding, -HUGE_VAL, left, Stretch::kPushed);
  if (hiding) {
    addStretch(xa, ya, xb, yb, winding, left, hiddenLeft_, Stretch::kCells);
    addStretch(xa, ya, xb, yb, winding, hiddenLeft_, hiddenRight_, Stretch::kPushed);
    addStretch(xa, ya, xb, yb, winding, hiddenRight_, right, Stretch::kCells);
  } else {
    addStretch(xa, ya, xb, yb, winding, left, right, Stretch::kCells);
  }
}

// The part of the piece from (xa, ya) to (xb, yb) with from <= x < to (a vertical piece) or
// from <= x <= to (any other), counted as `stretch` says.
void PolygonFiller::addStretch(double xa, double ya, double xb, double yb, double winding,
                               double from, double to, Stretch stretch) {
  if (from >= to || stretch == Stretch::kDropped) return;
  double x0 = xa, y0 = ya, x1 = xb, y1 = yb;
  if (xa == xb) {
    if (xa < from || xa >= to) return;
  } else {
    const double lo = std::min(xa, xb), hi = std::max(xa, xb);
    if (hi <= from || lo >= to) return;
    const auto at = [&](double x) { return ya + (x - xa) / (xb - xa) * (yb - ya); };
    // The ends of the part, moved along the piece to the stretch's sides.
    double& xLow = xa < xb ? x0 : x1;
    double& yLow = xa < xb ? y0 : y1;
    double& xHigh = xa < xb ? x1 : x0;
    double& yHigh = xa < xb ? y1 : y0;
    if (lo < from) {
      yLow = at(from);
      xLow = from;
    }
    if (hi > to) {
      yHigh = at(to);
      xHigh = to;
    }
  }
  if (stretch == Stretch::kCells) {
    addCells(x0, y0, x1, y1, winding);
  } else if (to < right_) {
    addCell(static_cast<int>(to), to, y0, to, y1, winding);
  }
}

// A piece within [left_, right_], cell by cell.
void PolygonFiller::addCells(double xa, double ya, double xb, double yb, double winding) {
  if (xa == xb) {
    const int x = static_cast<int>(std::floor(xa));
    if (x < right_) addCell(x, xa, ya, xb, yb, winding);
    return;
  }
  const bool rightwards = xb > xa;
  int x = rightwards ? static_cast<int>(std::floor(xa)) : static_cast<int>(std::ceil(xa)) - 1;
  const int last =
      rightwards ? static_cast<int>(std::ceil(xb)) - 1 : static_cast<int>(std::floor(xb));
  double cx = xa, cy = ya;
  while (x != last) {
    const double edge = rightwards ? x + 1.0 : static_cast<double>(x);
    const double ey = ya + (edge - xa) / (xb - xa) * (yb - ya);
    addCell(x, cx, cy, edge, ey, winding);
    cx = edge;
    cy = ey;
    x += rightwards ? 1 : -1;
  }
  addCell(x, cx, cy, xb, yb, winding);
}

// Cell `x` gets the piece's height as cover and, for the part of the pixel left of it, the
// height times its mean distance from the pixel's left side as area.
void PolygonFiller::addCell(int x, double xa, double ya, double xb, double yb, double winding) {
  const int i = std::clamp(x, left_, right_ - 1) - left_;
  const double dy = (yb - ya) * winding;
  cover_[static_cast<size_t>(i)] += dy;
  area_[static_cast<size_t>(i)] += dy * ((xa + xb) / 2 - (i + left_));
  if (!marked_[static_cast<size_t>(i)]) {
    marked_[static_cast<size_t>(i)] = 1;
    touched_.push_back(i);
  }
}

// The row from left to right: a touched cell's pixel covered by what lies left of it and its
// own share, the pixels between touched cells by what lies left of them.
void PolygonFiller::sweepRow(uint32_t* row, uint32_t colour) {
  // A row touches a few cells as a rule: an insertion sort is quickest for them.
  if (touched_.size() > kFewCells) std::sort(touched_.begin(), touched_.end());
  for (size_t i = 1; i <= kFewCells && i < touched_.size(); ++i) {
    const int cell = touched_[i];
    size_t j = i;
    for (; j > 0 && touched_[j - 1] > cell; --j) touched_[j] = touched_[j - 1];
    touched_[j] = cell;
  }
  double covered = 0;
  int next = left_;
  for (const int i : touched_) {
    const auto at = static_cast<size_t>(i);
    const int x = i + left_;
    blendStretch(row, next, x, colour, covered);
    blendStretch(row, x, x + 1, colour, covered + cover_[at] - area_[at]);
    covered += cover_[at];
    next = x + 1;
    cover_[at] = area_[at] = 0;
    marked_[at] = 0;
  }
  blendStretch(row, next, right_, colour, covered);
  touched_.clear();
}

void PolygonFiller::blendStretch(uint32_t* row, int from, int to, uint32_t colour,
                                 double coverage) {
  const uint32_t m = maskOf(coverage);
  if (m == 0 || from >= to) return;
  if (hiddenLeft_ < hiddenRight_) {
    blendRecorded(row, from, std::min(to, hiddenLeft_), colour, m);
    blendRecorded(row, std::max(from, hiddenRight_), to, colour, m);
  } else {
    blendRecorded(row, from, to, colour, m);
  }
}

void PolygonFiller::blendRecorded(uint32_t* row, int from, int to, uint32_t colour, uint32_t m) {
  if (from >= to) return;
  blendRun(row, from, to, colour, m);
  runs_.push_back(Run{from, to, m});
}

}  // namespace orvo
