// A deflate stream (RFC 1951) made of literals and runs of a repeated byte (matches at distance
// 1) only, in one block with Huffman codes made for the data. It searches for no other
// matches: for data made mostly of runs and of a few small numbers, such as a chart's PNG rows
// after filtering, it is about as small as zlib's fast levels make it, in a fraction of their
// time.
//
// Thread safety: a pure function of its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {

// The most bytes deflateRuns writes for `size` bytes of data.
size_t deflateRunsBound(size_t size);

// Writes the deflate stream of data[0, size) to `out`, which has room for
// deflateRunsBound(size) bytes; returns how many it wrote. `tokens` is working room (its
// contents are replaced).
size_t deflateRuns(const unsigned char* data, size_t size, std::vector<uint16_t>& tokens,
                   unsigned char* out);

}  // namespace orvo
