// The scanlines of an opaque 8-bit RGB PNG as its encoder filters them: each row a filter
// byte and the row's bytes, with Up (the difference to the row above) or Sub (to the pixel on
// its left), whichever leaves fewer pixels that are not zeros, Up where both leave as few or
// where Up already leaves three quarters of the row zeros. Pixels are cairo's ARGB32
// (premultiplied alpha); a pixel that is not opaque is written as it looks on white.
//
// The vector paths (x86-64 with AVX2, or with SSSE3) keep each row as it looks on white once
// and compare and subtract eight or four pixels a step; the plain path takes a pixel at a
// time. All write the same bytes.
//
// Thread safety: pure functions of their arguments (`room` is the caller's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {

// How many bytes past the filtered rows filterPngRows may write (and leave undefined).
inline constexpr size_t kFilterSpill = 32;

// The filtered size of a `width` x `height` picture: a filter byte and 3 bytes a pixel a row.
inline size_t filteredPngBytes(int width, int height) {
  return (1 + static_cast<size_t>(width) * 3) * static_cast<size_t>(height);
}

// Writes the filtered rows of the `width` x `height` picture at `pixels` (rows `stride` bytes
// apart, stride >= 4 * width) to `out`, which has room for filteredPngBytes(width, height) +
// kFilterSpill bytes. `room` is working room, its contents replaced. Throws std::bad_alloc
// when `room` cannot grow.
void filterPngRows(const unsigned char* pixels, int width, int height, int stride,
                   unsigned char* out, std::vector<uint32_t>& room);

// The ways filterPngRows may take, each writing the same bytes, for the tests that hold them to
// one another. `ssse3` and `avx2` are null where the machine has no such path.
struct PngRowFilters {
  using Path = void (*)(const unsigned char*, int, int, int, unsigned char*,
                        std::vector<uint32_t>&);
  Path plain;
  Path ssse3;
  Path avx2;
};
PngRowFilters pngRowFilters();

}  // namespace orvo
