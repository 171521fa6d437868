// A box's outline, a row of pixels at a time.
#include "images/box_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvo {

namespace {

// Two boxes on the device, the outer one holding the inner one; the inner one may be empty.
struct Frame {
  double outerLeft, outerTop, outerRight, outerBottom;
  double innerLeft, innerTop, innerRight, innerBottom;
  bool hollow;  // the inner box has area

  // How much of pixel (x, y) lies between the two boxes, given the rows' shares.
  double coverage(int x, double outerRow, double innerRow) const {
    const double outer = overlap(x, outerLeft, outerRight) * outerRow;
    return hollow ? outer - overlap(x, innerLeft, innerRight) * innerRow : outer;
  }
};

// The hidden pixels [from, to) of a row.
struct Skip {
  int from = 0, to = 0;
  bool has(int x) const { return x >= from && x < to; }
};

// The columns of a row: those at the box's sides (worked out a pixel at a time) and, between
// them, those that all get the same share.
struct Columns {
  int left, middleLeft, middleRight, right;
};

// The pixels of the sides of the rows that lie wholly within both boxes: the same in each such
// row, so worked out once (up to a size).
class SideMasks {
 public:
  SideMasks(const Frame& f, const Columns& c) : columns_(c) {
    fits_ = c.middleLeft - c.left <= kMost && c.right - c.middleRight <= kMost;
    if (!fits_) return;
    for (int x = c.left; x < c.middleLeft; ++x) left_[at(x - c.left)] = maskOf(f.coverage(x, 1, 1));
    for (int x = c.middleRight; x < c.right; ++x)
      right_[at(x - c.middleRight)] = maskOf(f.coverage(x, 1, 1));
  }
  bool fits() const { return fits_; }
  void blend(uint32_t* row, uint32_t colour, const Skip& skip) const {
    for (int x = columns_.left; x < columns_.middleLeft; ++x) {
      if (!skip.has(x)) row[x] = blendOver(colour, row[x], left_[at(x - columns_.left)]);
    }
    for (int x = columns_.middleRight; x < columns_.right; ++x) {
      if (!skip.has(x)) row[x] = blendOver(colour, row[x], right_[at(x - columns_.middleRight)]);
    }
  }

 private:
  static constexpr int kMost = 16;
  static size_t at(int i) { return static_cast<size_t>(i); }
  Columns columns_;
  std::array<uint32_t, kMost> left_{}, right_{};
  bool fits_ = false;
};

int floorOf(double v) { return static_cast<int>(std::floor(v)); }
int ceilOf(double v) { return static_cast<int>(std::ceil(v)); }

void paintRow(uint32_t* row, const Frame& f, const Columns& c, double outerRow, double innerRow,
              uint32_t colour, const Skip& skip) {
  const auto side = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      const uint32_t m = maskOf(f.coverage(x, outerRow, innerRow));
      if (m != 0 && !skip.has(x)) row[x] = blendOver(colour, row[x], m);
    }
  };
  side(c.left, c.middleLeft);
  blendRunAround(row, c.middleLeft, c.middleRight, colour, maskOf(outerRow - innerRow), skip.from,
                 skip.to);
  side(c.middleRight, c.right);
}

// The columns wholly inside the outer box and, where there is one, the inner box.
Columns columnsOf(const Frame& f, int left, int right, bool acrossInner) {
  const double from = acrossInner ? f.innerLeft : f.outerLeft;
  const double to = acrossInner ? f.innerRight : f.outerRight;
  const int middleLeft = std::clamp(ceilOf(from), left, right);
  const int middleRight = std::clamp(floorOf(to), middleLeft, right);
  return Columns{left, middleLeft, middleRight, right};
}

}  // namespace

bool strokeBoxFrame(const PixelTarget& target, const Box& box, double lineX, double lineY,
                    uint32_t colour, const HiddenPixels& hidden, PixelBox& painted) {
  painted = PixelBox{};
  const double x0 = box.left, y0 = box.top, x1 = box.left + box.width, y1 = box.top + box.height;
  for (const double v : {x0, y0, x1, y1}) {
    if (!std::isfinite(v) || std::abs(v) > kMaxDeviceCoordinate) return false;
  }
  const double hx = lineX / 2, hy = lineY / 2;
  Frame f{x0 - hx, y0 - hy, x1 + hx, y1 + hy, x0 + hx, y0 + hy, x1 - hx, y1 - hy, false};
  f.hollow = f.innerRight > f.innerLeft && f.innerBottom > f.innerTop;
  painted = PixelBox{std::max(0, floorOf(f.outerLeft)), std::max(0, floorOf(f.outerTop)),
                     std::min(target.width, ceilOf(f.outerRight)),
                     std::min(target.height, ceilOf(f.outerBottom))};
  if (painted.empty()) return true;
  const Columns across = columnsOf(f, painted.left, painted.right, false);
  const Columns sides = f.hollow ? columnsOf(f, painted.left, painted.right, true) : across;
  const SideMasks steady(f, sides);
  for (int y = painted.top; y < painted.bottom; ++y) {
    const double outerRow = overlap(y, f.outerTop, f.outerBottom);
    const double innerRow = f.hollow ? overlap(y, f.innerTop, f.innerBottom) : 0;
    uint32_t* row = target.row(y);
    Skip skip;
    hidden.rowStretch(y, painted.left, painted.right, skip.from, skip.to);
    if (innerRow == 0) {
      paintRow(row, f, across, outerRow, 0, colour, skip);
    } else if (outerRow == 1 && innerRow == 1 && steady.fits()) {
      steady.blend(row, colour, skip);
    } else {
      paintRow(row, f, sides, outerRow, innerRow, colour, skip);
    }
  }
  return true;
}

}  // namespace orvo
