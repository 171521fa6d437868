// Pixels that a shape painted later covers whole, so that a shape painted before it may leave
// them out: whatever is written there first, the later shape replaces it (an opaque fill over
// a pixel it covers whole keeps nothing of what was under it). In a chart of many bars each
// bar's front hides most of its own side face and most of the bar before it.
//
// Thread safety: a value; its users only read it.
#pragma once

#include <algorithm>
#include <array>

#include "images/pixel_target.h"

namespace orvo {

class HiddenPixels {
 public:
  // Rows further down than any surface, for a stretch that never changes.
  static constexpr int kNever = 1 << 30;

  HiddenPixels() = default;
  explicit HiddenPixels(const PixelBox& first, const PixelBox& second = PixelBox{})
      : boxes_{first, second} {}

  // The hidden pixels [from, to) of row `y` within [left, right) (from == to when none): the two
  // boxes' pixels in the row joined when they meet, else the wider of them.
  void rowStretch(int y, int left, int right, int& from, int& to) const {
    from = to = left;
    for (const PixelBox& b : boxes_) {
      if (b.empty() || y < b.top || y >= b.bottom) continue;
      const int l = std::clamp(b.left, left, right), r = std::clamp(b.right, l, right);
      if (r <= l) continue;
      if (from < to && l <= to && r >= from) {
        from = std::min(from, l);
        to = std::max(to, r);
      } else if (r - l > to - from) {
        from = l;
        to = r;
      }
    }
  }

  // The first row below `y` whose stretch may differ from that of row `y` (kNever for none).
  int nextChange(int y) const {
    int next = kNever;
    for (const PixelBox& b : boxes_) {
      if (b.empty()) continue;
      if (y < b.top)
        next = std::min(next, b.top);
      else if (y < b.bottom)
        next = std::min(next, b.bottom);
    }
    return next;
  }

 private:
  std::array<PixelBox, 2> boxes_{};
};

// blendRun (images/pixel_target.h) over [from, to) less the hidden [skipFrom, skipTo).
inline void blendRunAround(uint32_t* row, int from, int to, uint32_t colour, uint32_t m,
                           int skipFrom, int skipTo) {
  if (skipFrom >= skipTo) {
    blendRun(row, from, to, colour, m);
    return;
  }
  blendRun(row, from, std::min(to, skipFrom), colour, m);
  blendRun(row, std::max(from, skipTo), to, colour, m);
}

}  // namespace orvo
