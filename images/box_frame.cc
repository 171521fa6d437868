// A box's outline, a row of pixels at a time.
#include "images/box_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace orvo {

namespace {

// Device coordinates in 1/256 of a pixel, as cairo keeps a path's points: rounded to the
// nearest, halves to even.
constexpr int64_t kUnit = 256;
int64_t unitsOf(double v) { return static_cast<int64_t>(std::nearbyint(v * kUnit)); }
int floorOf(int64_t units) { return static_cast<int>(units >> 8); }
int ceilOf(int64_t units) { return static_cast<int>((units + kUnit - 1) >> 8); }

// How much of pixel column (or row) i, in 1/256, lies between `from` and `to`.
int64_t shareOf(int i, int64_t from, int64_t to) {
  return std::clamp(std::min((i + 1) * kUnit, to) - std::max(i * kUnit, from), int64_t{0}, kUnit);
}

// A pixel's area in 1/65536 as a mask value, as cairo turns the cover of boxes into one: the
// 1/256 it covers whole, the whole pixel 255.
uint32_t maskOfArea(int64_t area) {
  const int64_t c = area >> 8;
  return static_cast<uint32_t>(c - (c >> 8));
}

// Two boxes on the device, the outer one holding the inner one; the inner one may be empty.
struct Frame {
  int64_t outerLeft, outerTop, outerRight, outerBottom;
  int64_t innerLeft, innerTop, innerRight, innerBottom;
  bool hollow;  // the inner box has area

  // How much of pixel (x, y) lies between the two boxes, in 1/65536, given the rows' shares.
  int64_t coverage(int x, int64_t outerRow, int64_t innerRow) const {
    const int64_t outer = shareOf(x, outerLeft, outerRight) * outerRow;
    return hollow ? outer - shareOf(x, innerLeft, innerRight) * innerRow : outer;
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
  void add(int x, const Frame& f) {
    columns_[count_++] = Column{x, maskOfArea(f.coverage(x, kUnit, kUnit))};
  }

  std::array<Column, kColumns> columns_{};
  size_t count_ = 0;
  bool fits_ = false;
};

void paintRow(uint32_t* row, const Frame& f, const Columns& c, int64_t outerRow, int64_t innerRow,
              uint32_t colour, const Skip& skip) {
  const auto side = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      const uint32_t m = maskOfArea(f.coverage(x, outerRow, innerRow));
      if (m != 0 && !skip.has(x)) row[x] = blendOver(colour, row[x], m);
    }
  };
  side(c.left, c.middleLeft);
  blendRunAround(row, c.middleLeft, c.middleRight, colour,
                 maskOfArea((outerRow - innerRow) * kUnit), skip.from, skip.to);
  side(c.middleRight, c.right);
}

// The columns wholly inside the outer box and, where there is one, the inner box.
Columns columnsOf(const Frame& f, int left, int right, bool acrossInner) {
  const int64_t from = acrossInner ? f.innerLeft : f.outerLeft;
  const int64_t to = acrossInner ? f.innerRight : f.outerRight;
  const int middleLeft = std::clamp(ceilOf(from), left, right);
  const int middleRight = std::clamp(floorOf(to), middleLeft, right);
  return Columns{left, middleLeft, middleRight, right};
}

}  // namespace

bool strokeBoxFrame(const PixelTarget& target, const Box& box, double lineX, double lineY,
                    uint32_t colour, const HiddenPixels& hidden, PixelBox& painted) {
  painted = PixelBox{};
  for (const double v : {box.left, box.top, box.width, box.height}) {
    if (!std::isfinite(v) || std::abs(v) > kMaxDeviceCoordinate) return false;
  }
  // The corner, then the far corner a size away, as cairo places a rectangle's path.
  const int64_t x0 = unitsOf(box.left), y0 = unitsOf(box.top);
  const int64_t x1 = x0 + unitsOf(box.width), y1 = y0 + unitsOf(box.height);
  const int64_t hx = unitsOf(lineX / 2), hy = unitsOf(lineY / 2);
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
    const int64_t outerRow = shareOf(y, f.outerTop, f.outerBottom);
    const int64_t innerRow = f.hollow ? shareOf(y, f.innerTop, f.innerBottom) : 0;
    paintRow(target.row(y), f, innerRow == 0 ? across : sides, outerRow, innerRow, colour, skip);
    ++y;
  }
  return true;
}

}  // namespace orvo
