// Adler-32 of our own against zlib's, on every path the machine has: the lengths around the
// vector widths and the block where the sums are reduced, unaligned starts, the bytes that
// make the sums largest, and a value carried on from earlier data.
#include "images/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace orvo {
namespace {

uint32_t zlibAdler(uint32_t adler, const unsigned char* data, size_t size) {
  return static_cast<uint32_t>(adler32(adler, data, static_cast<uInt>(size)));
}

TEST(Adler32, EveryPathAgreesWithZlib) {
  std::vector<unsigned char> noise(200000 + 64);  // filled below
  uint32_t seed = 99;
  for (unsigned char& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<unsigned char>(seed >> 24);
  }
  const std::vector<unsigned char> full(noise.size(), 0xFF);
  const size_t sizes[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 5551, 5552, 5553, 11104, 11137, 200000};
  const Adler32Paths paths = adler32Paths();
  const struct {
    const char* name;
    Adler32Paths::Path path;
  } ways[] = {
      {"plain", paths.plain}, {"sse2", paths.sse2}, {"avx2", paths.avx2}, {"chosen", adler32Of}};
  for (const auto& way : ways) {
    if (!way.path) continue;
    for (const std::vector<unsigned char>* data : {&std::as_const(noise), &full}) {
      for (size_t size : sizes) {
        for (size_t start : {size_t{0}, size_t{1}, size_t{7}}) {
          // From the start, and carried on from a value with both sums near the modulus.
          for (uint32_t before : {kAdler32Start, 0xFFF0FFF0u}) {
            EXPECT_EQ(way.path(before, data->data() + start, size),
                      zlibAdler(before, data->data() + start, size))
                << way.name << " " << size << " bytes from " << start
                << (data == &full ? " of 0xFF" : " of noise");
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvo
