// A deflate stream (RFC 1951) made of literals and runs of a repeated byte (matches at distance
// 1) only, in one block with Huffman codes made for the data: every byte is a literal but for
// the bytes after one that repeat it three times or more, which are a run (runs of 3 to 258,
// the last two of a longer one split so that neither is shorter than 3). It searches for no other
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
// Looks at the data 32 places a step, the literals before a run written at once.
size_t deflateRuns(const unsigned char* data, size_t size, std::vector<uint16_t>& tokens,
                   unsigned char* out);

// deflateRuns with its working room at `tokens`, room for deflateRunsTokens(size) tokens.
size_t deflateRunsTokens(size_t size);
size_t deflateRuns(const unsigned char* data, size_t size, uint16_t* tokens, unsigned char* out);

// deflateRuns looking at one byte at a time: the same stream, for the tests that hold the
// faster path to it.
size_t deflateRunsPlain(const unsigned char* data, size_t size, std::vector<uint16_t>& tokens,
                        unsigned char* out);

}  // namespace orvo
