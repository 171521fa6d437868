// Adler-32 (RFC 1950), the check at the end of a zlib stream, over 32 or 16 bytes a step:
// AVX2 where the processor has it, SSE2 on every other x86-64, bytes one by one elsewhere.
// A PNG's rows are hundreds of kilobytes; zlib's own adler32 takes a byte at a time.
//
// Thread safety: pure functions of their arguments.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

// The Adler-32 of `size` bytes at `data` following `adler`, the value of the bytes before
// them (kAdler32Start for none): adler32Of(adler32Of(kAdler32Start, a), b) is that of a then b.
inline constexpr uint32_t kAdler32Start = 1;
uint32_t adler32Of(uint32_t adler, const unsigned char* data, size_t size);

// The ways adler32Of may take, each giving the same value, for the tests that hold them to
// one another. `sse2` and `avx2` are null where the machine has no such path.
struct Adler32Paths {
  using Path = uint32_t (*)(uint32_t, const unsigned char*, size_t);
  Path plain;
  Path sse2;
  Path avx2;
};
Adler32Paths adler32Paths();

}  // namespace orvo
