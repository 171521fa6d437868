// A PNG encoder for opaque pictures, made for charts: 8-bit RGB, each scanline filtered with Up
// (the difference to the row above) or Sub (to the pixel on its left), whichever leaves more
// zeros (images/png_rows.h), and deflated as literals and runs of a repeated byte with Huffman
// codes made for the picture, with no search for longer matches (images/deflate_runs.h). A
// chart is mostly flat areas, repeated rows and slow gradients, which become long runs: its
// PNG is about as large as zlib's fastest level makes it, in a fraction of the time. The rows,
// the runs and the Adler-32 are looked at 16 or 32 bytes a step where the processor allows.
//
// Thread safety: may be called from several threads at once; each thread keeps its working
// buffers for its next picture while they are small (4 MiB).
#pragma once

#include <cstdint>
#include <string>

namespace orvo {

// The largest width or height of a PNG, in pixels, after scaling: bounds the memory one
// request can take (4 bytes a pixel) whatever size a definition gives its chart.
inline constexpr int kMaxPngSide = 8192;

// The PNG of a `width` x `height` picture in cairo's ARGB32 layout (native-endian 32-bit
// words, premultiplied alpha) with rows `stride` bytes apart. A pixel that is not opaque is
// written as it looks on white. Throws std::bad_alloc when its buffers cannot be allocated.
std::string encodeOpaquePng(const unsigned char* pixels, int width, int height, int stride);

}  // namespace orvo
