// Adler-32 in blocks: within a block the two sums are kept in vector lanes without reduction,
// then reduced modulo 65521 once per block.
#include "images/adler32.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvo {

namespace {

constexpr uint32_t kBase = 65521;
// The most bytes after which the sums, started below kBase, still fit in 32 bits.
constexpr size_t kBlock = 5552;

uint32_t plainAdler(uint32_t adler, const unsigned char* data, size_t size) {
  uint32_t a = adler & 0xFFFF;
  uint32_t b = adler >> 16;
  while (size > 0) {
    const size_t block = std::min(size, kBlock);
    for (size_t i = 0; i < block; ++i) {
      a += data[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
    data += block;
    size -= block;
  }
  return (b << 16) | a;
}

// The sums after `chunks` steps of `width` bytes from a, b: `sums` holds the bytes' total,
// `prefix` the totals before each step added up, `weighted` each step's bytes weighted
// width down to 1. Every step adds width times the first sum as it was to the second.
uint32_t combined(uint32_t a, uint32_t b, size_t chunks, size_t width, uint64_t sums,
                  uint64_t prefix, uint64_t weighted) {
  const uint64_t second = b + chunks * width * a + width * prefix + weighted;
  const uint64_t first = a + sums;
  return static_cast<uint32_t>((second % kBase) << 16 | (first % kBase));
}

#if defined(__x86_64__)

uint64_t laneTotal(__m128i v) {
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
}

uint32_t sse2Adler(uint32_t adler, const unsigned char* data, size_t size) {
  constexpr size_t kWidth = 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i firstHalf = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i secondHalf = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (size >= kWidth) {
    const size_t chunks = std::min(size, kBlock) / kWidth;
    __m128i sums = zero, prefix = zero, weighted = zero;
    for (size_t k = 0; k < chunks; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k * kWidth));
      prefix = _mm_add_epi32(prefix, sums);
      sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstHalf));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), secondHalf));
    }
    adler = combined(adler & 0xFFFF, adler >> 16, chunks, kWidth, laneTotal(sums),
                     laneTotal(prefix), laneTotal(weighted));
    data += chunks * kWidth;
    size -= chunks * kWidth;
  }
  return plainAdler(adler, data, size);
}

__attribute__((target("avx2"))) uint64_t laneTotal256(__m256i v) {
  return laneTotal(_mm256_castsi256_si128(v)) + laneTotal(_mm256_extracti128_si256(v, 1));
}

__attribute__((target("avx2"))) uint32_t avx2Adler(uint32_t adler, const unsigned char* data,
                                                   size_t size) {
  constexpr size_t kWidth = 32;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  while (size >= kWidth) {
    const size_t chunks = std::min(size, kBlock) / kWidth;
    __m256i sums = zero, prefix = zero, weighted = zero;
    for (size_t k = 0; k < chunks; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + k * kWidth));
      prefix = _mm256_add_epi32(prefix, sums);
      sums = _mm256_add_epi32(sums, _mm256_sad_epu8(v, zero));
      weighted =
          _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), ones));
    }
    adler = combined(adler & 0xFFFF, adler >> 16, chunks, kWidth, laneTotal256(sums),
                     laneTotal256(prefix), laneTotal256(weighted));
    data += chunks * kWidth;
    size -= chunks * kWidth;
  }
  return plainAdler(adler, data, size);
}

#endif

}  // namespace

Adler32Paths adler32Paths() {
#if defined(__x86_64__)
  return {plainAdler, sse2Adler, __builtin_cpu_supports("avx2") ? avx2Adler : nullptr};
#else
  return {plainAdler, nullptr, nullptr};
#endif
}

uint32_t adler32Of(uint32_t adler, const unsigned char* data, size_t size) {
  static const Adler32Paths::Path path = [] {
    const Adler32Paths paths = adler32Paths();
    return paths.avx2 ? paths.avx2 : paths.sse2 ? paths.sse2 : paths.plain;
  }();
  return path(adler, data, size);
}

}  // namespace orvo
