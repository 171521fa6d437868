// The row filters: the vector path writes the bytes the plain path writes, for widths on and
// off the vector step, strides wider than the row, pixels that are not opaque and the largest
// sides; and pictures of those shapes come back from the encoder pixel for pixel through
// libpng.
#include "images/png_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "images/png_encoder.h"
#include "tests/images/decoded_png.h"

namespace orvo {
namespace {

// A premultiplied pixel as the PNG must show it: on white, opaque.
uint32_t onWhite(uint32_t p) {
  const uint32_t alpha = p >> 24;
  return 0xFF000000u | (p + (255 - alpha) * 0x010101u);
}

// Premultiplied pixels from a seed: every alpha, channels no larger than it.
uint32_t translucent(uint32_t seed) {
  const uint32_t alpha = seed >> 24;
  const uint32_t red = (seed >> 16 & 0xFF) * alpha / 255;
  const uint32_t green = (seed >> 8 & 0xFF) * alpha / 255;
  return alpha << 24 | red << 16 | green << 8 | (seed & 0xFF) * alpha / 255;
}

struct Shape {
  std::string name;
  int width, height, strideWords;
  std::function<uint32_t(int, int)> pixel;
};

std::vector<Shape> shapes() {
  auto noise = [](int x, int y) {
    return 0xFF000000u |
           ((static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u)) >> 8;
  };
  std::vector<Shape> out = {
      {"one pixel", 1, 1, 1, [](int, int) { return 0xFF102030u; }},
      {"one column, the largest height", 1, kMaxPngSide, 1,
       [](int, int y) { return 0xFF000000u | static_cast<uint32_t>(y / 100); }},
      {"the largest width, three rows", kMaxPngSide, 3, kMaxPngSide,
       [](int x, int y) { return x < 4000 + y ? 0xFFFFFFFFu : 0xFF0000FFu; }},
      {"flat", 37, 11, 40, [](int, int) { return 0xFF6688AAu; }},
      {"noise", 203, 17, 210, noise},
      {"not opaque", 131, 13, 131,
       [](int x, int y) {
         return translucent(static_cast<uint32_t>(x * 977 + y * 131) * 2654435761u);
       }},
      // Rows that repeat the end of the row before at their start, so that runs cross them.
      {"runs across row ends", 45, 20, 45,
       [](int x, int y) { return x + y % 3 * 15 < 30 ? 0xFF0000FFu : 0xFF00FF00u; }},
      {"a gradient across, repeated down", 157, 9, 160,
       [](int x, int) { return 0xFF000000u | static_cast<uint32_t>(x) * 0x010203u; }},
  };
  for (int width = 2; width <= 17; ++width) {
    out.push_back({"noise " + std::to_string(width) + " wide", width, 5, width + 1, noise});
  }
  return out;
}

std::vector<uint32_t> picture(const Shape& s) {
  std::vector<uint32_t> pixels(static_cast<size_t>(s.strideWords) * static_cast<size_t>(s.height),
                               0x12345678u);  // what lies past each row is not the picture's
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x)
      pixels[static_cast<size_t>(y) * static_cast<size_t>(s.strideWords) + static_cast<size_t>(x)] =
          s.pixel(x, y);
  }
  return pixels;
}

TEST(PngRows, TheVectorPathsWriteThePlainPathsBytes) {
  const PngRowFilters paths = pngRowFilters();
  const struct {
    const char* name;
    PngRowFilters::Path path;
  } ways[] = {{"ssse3", paths.ssse3}, {"avx2", paths.avx2}, {"chosen", filterPngRows}};
  std::vector<uint32_t> room;
  for (const Shape& s : shapes()) {
    const std::vector<uint32_t> pixels = picture(s);
    const auto* bytes = reinterpret_cast<const unsigned char*>(pixels.data());
    const size_t size = filteredPngBytes(s.width, s.height);
    std::vector<unsigned char> plain(size + kFilterSpill);
    paths.plain(bytes, s.width, s.height, s.strideWords * 4, plain.data(), room);
    plain.resize(size);
    for (const auto& way : ways) {
      if (!way.path) continue;
      std::vector<unsigned char> filtered(size + kFilterSpill);
      way.path(bytes, s.width, s.height, s.strideWords * 4, filtered.data(), room);
      filtered.resize(size);
      EXPECT_TRUE(filtered == plain) << way.name << ": " << s.name;
    }
  }
}

TEST(PngRows, EveryShapeComesBackPixelForPixel) {
  for (const Shape& s : shapes()) {
    const std::vector<uint32_t> pixels = picture(s);
    const testing::DecodedPng decoded(
        encodeOpaquePng(reinterpret_cast<const unsigned char*>(pixels.data()), s.width, s.height,
                        s.strideWords * 4));
    ASSERT_TRUE(decoded.ok()) << s.name;
    ASSERT_EQ(decoded.width(), s.width) << s.name;
    ASSERT_EQ(decoded.height(), s.height) << s.name;
    size_t wrong = 0;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) wrong += decoded.pixel(x, y) != onWhite(s.pixel(x, y));
    }
    EXPECT_EQ(wrong, 0u) << s.name;
  }
}

}  // namespace
}  // namespace orvo
