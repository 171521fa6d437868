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
// row, so worked out once (up to a size), and laid on a band of such rows at once.
class SideMasks {
 public:
  SideMasks(const Frame& f, const Columns& c) {
    fits_ = c.middleLeft - c.left <= kMost && c.right - c.middleRight <= kMost;
    if (!fits_) return;
    for (int x = c.left; x < c.middleLeft; ++x) add(x, f);
    for (int x = c.middleRight; x < c.right; ++x) add(x, f);
  }
  bool fits() const { return fits_; }
  // Rows [top, bottom) of `target`, leaving out the pixels of `skip`.
  void blendRows(const PixelTarget& target, int top, int bottom, uint32_t colour,
                 const Skip& skip) const {
    std::array<Column, kColumns> shown{};
    size_t count = 0;
    for (size_t i = 0; i < count_; ++i) {
      if (!skip.has(columns_[i].x) && columns_[i].mask != 0) shown[count++] = columns_[i];
    }
    for (int y = top; y < bottom; ++y) {
      uint32_t* row = target.row(y);
      for (size_t i = 0; i < count; ++i)
        row[shown[i].x] = blendOver(colour, row[shown[i].x], shown[i].mask);
    }
  }

 private:
  static constexpr int kMost = 16;
  static constexpr size_t kColumns = 2 * static_cast<size_t>(kMost);
  struct Column {
    int x;
    uint32_t mask;
  };
  void add(int x, const Frame& f) { columns_[count_++] = Column{x, maskOf(f.coverage(x, 1, 1))}; }

  std::array<Column, kColumns> columns_{};
  size_t count_ = 0;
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
  // The rows that lie wholly within both boxes.
  const int middleTop = std::max(painted.top, f.hollow ? ceilOf(f.innerTop) : painted.bottom);
  const int middleBottom = std::min(painted.bottom, f.hollow ? floorOf(f.innerBottom) : 0);
  for (int y = painted.top; y < painted.bottom;) {
    Skip skip;
    hidden.rowStretch(y, painted.left, painted.right, skip.from, skip.to);
    if (y >= middleTop && y < middleBottom && steady.fits()) {
      const int end = std::min(middleBottom, hidden.nextChange(y));
      steady.blendRows(target, y, end, colour, skip);
      y = end;
      continue;
    }
    const double outerRow = overlap(y, f.outerTop, f.outerBottom);
    const double innerRow = f.hollow ? overlap(y, f.innerTop, f.innerBottom) : 0;
    paintRow(target.row(y), f, innerRow == 0 ? across : sides, outerRow, innerRow, colour, skip);
    ++y;
  }
  return true;
}

}  // namespace orvo
