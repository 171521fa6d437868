// The PNG encoder and its deflate stream, read back by independent decoders (libpng through
// cairo, zlib's inflate): every picture comes back pixel for pixel, as it looks on white, and
// every stream inflates to its data, whatever mix of runs and literals it holds.
#include "images/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "images/deflate_runs.h"
#include "tests/images/decoded_png.h"

namespace orvo {
namespace {

using testing::DecodedPng;

// A picture of cairo's layout whose pixel at x, y is `pixel(x, y)` (premultiplied ARGB).
std::vector<uint32_t> picture(int width, int height,
                              const std::function<uint32_t(int, int)>& pixel) {
  // Rows follow each other without padding, so the pixel at x, y sits at y * width + x and a
  // caller passes width * 4 as the stride.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          pixel(x, y);
  }
  return pixels;
}

// A premultiplied pixel as the PNG must show it: on white, opaque.
uint32_t onWhite(uint32_t p) {
  // Premultiplied channels are no larger than alpha, so adding 255 - alpha to each of the three
  // cannot carry into the next: 0x80004000 gains 0x7F per channel and becomes 0xFF7FBF7F.
  const uint32_t alpha = p >> 24;
  return 0xFF000000u | (p + (255 - alpha) * 0x010101u);
}

TEST(PngEncoder, EveryPictureComesBackPixelForPixel) {
  uint32_t seed = 12345;
  // Each call advances the shared seed and ignores its coordinates, so a second pass would give
  // other pixels; the check below therefore reads the stored vector instead of calling the
  // function again.
  auto noise = [&seed](int, int) {
    seed = seed * 1103515245u + 12345u;
    return 0xFF000000u | (seed >> 8);
  };
  const struct {
    std::string name;
    int width, height;
    std::function<uint32_t(int, int)> pixel;
  } cases[] = {
      {"one pixel", 1, 1, [](int, int) { return 0xFF123456u; }},
      {"white", 300, 200, [](int, int) { return 0xFFFFFFFFu; }},
      {"a diagonal gradient", 601, 257,
       [](int x, int y) {
         // The divisor is the largest x + 2 * y, 600 + 2 * 256 = 1112, so v runs from 0 in the
         // first pixel to 255 in the last and 255 - v never wraps.
         const auto v = static_cast<uint32_t>((x + 2 * y) * 255 / (600 + 2 * 256));
         return 0xFF000000u | (v << 16) | ((255 - v) << 8) | (v / 2);
       }},
      {"stripes one pixel wide", 97, 40,
       [](int x, int) { return x % 2 ? 0xFF000000u : 0xFFFFFFFFu; }},
      {"rows repeated and runs of every length", 1000, 30,
       [](int x, int y) { return x < (y + 1) * 33 % 997 ? 0xFF336699u : 0xFF336698u; }},
      {"noise", 123, 45, noise},
      {"not opaque", 64, 64,
       [](int x, int y) {
         // Alpha runs from 0 to 252 across, and green is alpha * y / 64 with y at most 63, so it
         // stays within alpha as premultiplied pixels need.
         const auto alpha = static_cast<uint32_t>(x * 4);
         return (alpha << 24) | ((alpha * static_cast<uint32_t>(y) / 64) << 8);
       }},
  };
  for (const auto& c : cases) {
    const std::vector<uint32_t> pixels = picture(c.width, c.height, c.pixel);
    const std::string png = encodeOpaquePng(reinterpret_cast<const unsigned char*>(pixels.data()),
                                            c.width, c.height, c.width * 4);
    const DecodedPng decoded(png);
    // The size must match before any pixel is read, since the loop below indexes the decoded
    // picture by the case's width and height.
    ASSERT_TRUE(decoded.ok()) << c.name;
    ASSERT_EQ(decoded.width(), c.width) << c.name;
    ASSERT_EQ(decoded.height(), c.height) << c.name;
    size_t wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        wrong += decoded.pixel(x, y) !=
                 onWhite(pixels[static_cast<size_t>(y) * static_cast<size_t>(c.width) +
                                static_cast<size_t>(x)]);
      }
    }
    EXPECT_EQ(wrong, 0u) << c.name;
  }
}

// zlib's inflate of a raw deflate stream (no header).
std::string inflated(const std::vector<unsigned char>& stream, size_t size) {
  // The 16 spare bytes let a stream that yields slightly too much show up as a longer string
  // rather than stop at a full buffer.
  std::string out(size + 16, '\0');
  z_stream z{};
  // Negative window bits tell zlib to expect neither header nor checksum; 15 allows the full 32 KB
  // window.
  inflateInit2(&z, -15);
  z.next_in = const_cast<unsigned char*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  // Anything but Z_STREAM_END means the final block was not completed, and the message returned
  // then differs from every case's data.
  return status == Z_STREAM_END ? out : "inflate failed: " + std::to_string(status);
}

TEST(DeflateRuns, EveryStreamInflatesToItsData) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  // A deflate match copies 3 to 258 bytes, so with a literal in front 259 equal bytes fill one
  // match exactly, while 260 and 261 leave one or two bytes, too few for another.
  const struct {
    std::string name, data;
  } cases[] = {
      {"one byte", "x"},
      {"two of a kind", "xx"},
      {"the shortest run", "xxxx"},
      {"the longest run", std::string(259, 'x')},
      {"one more than the longest", std::string(260, 'x')},
      {"two more than the longest", std::string(261, 'x')},
      {"a long run", std::string(100000, '\0')},
      {"every byte value once", allBytes},
      {"every byte value in runs", allBytes + std::string(300, 'a') + allBytes + "bbbbb"},
      {"one symbol only", std::string(1, '\x07') + std::string(258 * 3 + 1, '\x07')},
  };
  std::vector<uint16_t> tokens;
  for (const auto& c : cases) {
    std::vector<unsigned char> stream(deflateRunsBound(c.data.size()));
    const size_t size = deflateRuns(reinterpret_cast<const unsigned char*>(c.data.data()),
                                    c.data.size(), tokens, stream.data());
    // The size is checked before the resize, which would otherwise pad a stream reported as too
    // long with zeros.
    ASSERT_LE(size, stream.size()) << c.name;
    stream.resize(size);
    EXPECT_TRUE(inflated(stream, c.data.size()) == c.data) << c.name;
  }
}

}  // namespace
}  // namespace orvo
