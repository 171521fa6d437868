// Two pictures of one chart compared as the image tests compare the direct PNG with librsvg's
// rendering of the chart's SVG document: nearly every pixel of nearly the same colour, and the
// dark pixels of every text box of the SVG (its labels and title) covering the same area in
// both, to a pixel (labels stacked on other labels, as in a chart of 1,000 rows, are left to
// the pixels: no one text's place can be told there).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/images/decoded_png.h"
#include "tests/render/chart_shapes.h"

namespace orvo::testing {

// A pixel counts as the same when no channel differs by more than this.
inline constexpr int kColourDistance = 32;
// The share of pixels that must be the same.
inline constexpr double kSameShare = 0.98;
// How far the area of a text's dark pixels may lie from the reference's, in device pixels.
inline constexpr int kTextSlack = 1;

inline int channelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d =
        std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    most = std::max(most, d);
  }
  return most;
}

inline double sameShare(const DecodedPng& a, const DecodedPng& b) {
  size_t same = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x)
      same += channelDistance(a.pixel(x, y), b.pixel(x, y)) <= kColourDistance;
  }
  return static_cast<double>(same) / (static_cast<double>(a.width()) * a.height());
}

// A box in device pixels.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
};

// The text boxes of the SVG document (labels and the title) in device pixels at `scale`.
inline std::vector<PixelBox> textBoxes(const std::string& svg, int scale) {
  const shapes::Document doc = shapes::parseXml(svg);
  EXPECT_EQ(doc.error, "");
  std::vector<double> origin = {0, 0};
  std::vector<PixelBox> boxes;
  for (const shapes::Element& e : doc.elements) {
    if (e.attributes.contains("transform"))
      origin = shapes::numbersOf(e.attributes.at("transform"));
    if (!e.attributes.contains("class")) continue;
    const std::string& cls = e.attributes.at("class");
    if (cls != "label" && cls != "title") continue;
    const double left = (shapes::number(e, "x") + origin[0]) * scale;
    const double top = (shapes::number(e, "y") + origin[1]) * scale;
    boxes.push_back({static_cast<int>(left), static_cast<int>(top),
                     static_cast<int>(left + shapes::number(e, "width") * scale),
                     static_cast<int>(top + shapes::number(e, "height") * scale)});
  }
  return boxes;
}

// The area of the dark pixels (text is black) inside `box`; empty when it has none.
inline PixelBox inkIn(const DecodedPng& image, const PixelBox& box) {
  PixelBox ink{box.right, box.bottom, box.left, box.top};
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, image.height()); ++y) {
    for (int x = std::max(box.left, 0); x < std::min(box.right, image.width()); ++x) {
      const uint32_t p = image.pixel(x, y);
      if (((p >> 16) & 0xFF) > 0x60 || ((p >> 8) & 0xFF) > 0x60 || (p & 0xFF) > 0x60) continue;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
             std::max(ink.bottom, y + 1)};
    }
  }
  return ink;
}

// True when more than half of `box` lies in one of the other boxes: stacked labels (a chart of
// 1,000 rows), where no single text's place can be told from the others' in either picture.
inline bool stacked(const PixelBox& box, const std::vector<PixelBox>& boxes) {
  const long area = static_cast<long>(box.right - box.left) * (box.bottom - box.top);
  for (const PixelBox& other : boxes) {
    if (&other == &box) continue;
    const long w = std::min(box.right, other.right) - std::max(box.left, other.left);
    const long h = std::min(box.bottom, other.bottom) - std::max(box.top, other.top);
    if (w > 0 && h > 0 && 2 * w * h > area) return true;
  }
  return false;
}

inline bool sameArea(const PixelBox& a, const PixelBox& b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty();
  return std::abs(a.left - b.left) <= kTextSlack && std::abs(a.top - b.top) <= kTextSlack &&
         std::abs(a.right - b.right) <= kTextSlack && std::abs(a.bottom - b.bottom) <= kTextSlack;
}

inline std::string describe(const PixelBox& b) {
  return b.empty() ? "none"
                   : std::to_string(b.left) + "," + std::to_string(b.top) + " to " +
                         std::to_string(b.right) + "," + std::to_string(b.bottom);
}

// Expects `direct` to look like `reference`, both pictures of the SVG document `svg` at `scale`.
inline void expectLikePicture(const std::string& direct, const std::string& reference,
                              const std::string& svg, int scale) {
  const DecodedPng mine(direct), theirs(reference);
  ASSERT_TRUE(mine.ok());
  ASSERT_TRUE(theirs.ok());
  ASSERT_EQ(mine.width(), theirs.width());
  ASSERT_EQ(mine.height(), theirs.height());
  EXPECT_GE(sameShare(mine, theirs), kSameShare);
  size_t inked = 0;
  const std::vector<PixelBox> boxes = textBoxes(svg, scale);
  for (const PixelBox& box : boxes) {
    if (stacked(box, boxes)) continue;
    const PixelBox at = inkIn(mine, box), expected = inkIn(theirs, box);
    EXPECT_TRUE(sameArea(at, expected))
        << "text box " << describe(box) << ": drawn at " << describe(at) << ", in the reference at "
        << describe(expected);
    inked += !expected.empty();
  }
  EXPECT_GT(inked, 0u) << "no text drawn at all";
}

}  // namespace orvo::testing
