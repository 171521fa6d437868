// A PNG encoder for opaque pictures: 8-bit RGB, every scanline filtered with Sub (the
// difference to the pixel on its left: long flat runs and gradients become runs of small
// numbers) and deflated with zlib at a fast level. Chart pictures compress nearly as well so
// as with libpng's defaults, in a fraction of the time.
//
// Thread safety: may be called from several threads at once.
#pragma once

#include <cstdint>
#include <string>

namespace orvo {

// The largest width or height of a PNG, in pixels, after scaling: bounds the memory one
// request can take (4 bytes a pixel) whatever size a definition gives its chart.
inline constexpr int kMaxPngSide = 8192;

// The PNG of a `width` x `height` picture in cairo's ARGB32 layout (native-endian 32-bit
// words, premultiplied alpha) with rows `stride` bytes apart. A pixel that is not opaque is
// written as it looks on white. Throws std::runtime_error when zlib fails (out of memory).
std::string encodeOpaquePng(const unsigned char* pixels, int width, int height, int stride);

}  // namespace orvo
