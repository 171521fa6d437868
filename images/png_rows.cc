// The row filters, a pixel at a time and four or eight at a time.
#include "images/png_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvo {

namespace {

constexpr unsigned char kFilterSub = 1;
constexpr unsigned char kFilterUp = 2;

// Up unless Sub leaves fewer pixels that differ, and Up already leaves more than a quarter.
bool subIsBetter(size_t upChanged, size_t width, const auto& subChanged) {
  return upChanged * 4 > width && subChanged() < upChanged;
}

// A premultiplied pixel as it looks on white: every channel plus what its alpha leaves
// uncovered (no channel is above its alpha, so nothing carries into the next).
inline uint32_t onWhite(uint32_t p) { return p + (255 - (p >> 24)) * 0x010101u; }

// The difference of every byte of `a` and `b`, each modulo 256.
inline uint32_t byteDifferences(uint32_t a, uint32_t b) {
  constexpr uint32_t kHigh = 0x80808080u;
  return ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
}

// Writes the red, green and blue bytes of `d` (0xAARRGGBB) at `out`, and one byte more, which
// the next pixel (or the next row's filter byte) overwrites.
inline void putRgb(unsigned char* out, uint32_t d) {
  const uint32_t rgb = __builtin_bswap32(d) >> 8;  // R, G, B in memory order (little-endian)
  std::memcpy(out, &rgb, 4);
}

// The byte differences of row `in` to `reference` (the row above for Up, null for Sub: the
// pixel on the left), pixel by pixel, into `differences`; returns how many pixels differ.
size_t rowDifferences(const uint32_t* in, const uint32_t* reference, int width,
                      uint32_t* differences) {
  size_t changed = 0;
  if (reference) {
    for (int x = 0; x < width; ++x) {
      const uint32_t d = byteDifferences(onWhite(in[x]), onWhite(reference[x])) & 0xFFFFFFu;
      differences[x] = d;
      changed += d != 0;
    }
  } else if (width > 0) {
    differences[0] = onWhite(in[0]) & 0xFFFFFFu;
    changed += differences[0] != 0;
    for (int x = 1; x < width; ++x) {
      const uint32_t d = byteDifferences(onWhite(in[x]), onWhite(in[x - 1])) & 0xFFFFFFu;
      differences[x] = d;
      changed += d != 0;
    }
  }
  return changed;
}

// The differences as the row's RGB bytes, after its filter byte at `out`.
void packRow(const uint32_t* differences, int width, unsigned char filter, unsigned char* out) {
  *out++ = filter;
  for (int x = 0; x < width; ++x) putRgb(out + 3 * static_cast<ptrdiff_t>(x), differences[x]);
}

const uint32_t* rowAt(const unsigned char* pixels, int y, int stride) {
  return reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
}

#if defined(__x86_64__)

// The row kernels four pixels a step. A row "on white" holds each pixel as it looks on white
// with its alpha byte zero, after a zero pixel (the left of its first) and rounded up to whole
// steps of eight.
struct Ssse3Rows {
  // Four pixels as they look on white, their alpha bytes zero (as plain onWhite, in lanes).
  __attribute__((target("ssse3"))) static __m128i onWhite4(__m128i p) {
    const __m128i uncovered = _mm_srli_epi32(_mm_xor_si128(p, _mm_set1_epi32(-1)), 24);
    const __m128i spread = _mm_or_si128(
        uncovered, _mm_or_si128(_mm_slli_epi32(uncovered, 8), _mm_slli_epi32(uncovered, 16)));
    return _mm_and_si128(_mm_add_epi32(p, spread), _mm_set1_epi32(0x00FFFFFF));
  }
  __attribute__((target("ssse3"))) static __m128i load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  __attribute__((target("ssse3"))) static size_t total(__m128i v) {
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return size_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
  }

  // Writes row `in` on white to white[0, width) and returns how many of its pixels differ
  // from above[0, width), the row above on white.
  __attribute__((target("ssse3"))) static size_t whiteRow(const uint32_t* in, int width,
                                                          uint32_t* white, const uint32_t* above) {
    __m128i same = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= width; x += 4) {
      const __m128i w = onWhite4(load(in + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(white + x), w);
      same = _mm_sub_epi32(same, _mm_cmpeq_epi32(w, load(above + x)));
    }
    return static_cast<size_t>(width) - total(same) - tailEqual(in, x, width, white, above);
  }

  // How many pixels of white[0, width) differ from the one on their left.
  __attribute__((target("ssse3"))) static size_t subChanges(const uint32_t* white, int width) {
    __m128i same = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= width; x += 4) {
      same = _mm_sub_epi32(same, _mm_cmpeq_epi32(load(white + x), load(white + x - 1)));
    }
    size_t equal = total(same);
    for (; x < width; ++x) equal += white[x] == white[x - 1];
    return static_cast<size_t>(width) - equal;
  }

  // The row's filter byte, then the bytes of white[x] - reference[x] as red, green, blue
  // (up to seven pixels and four bytes more, which are left undefined).
  __attribute__((target("ssse3"))) static void pack(const uint32_t* white,
                                                    const uint32_t* reference, int width,
                                                    unsigned char filter, unsigned char* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    *out++ = filter;
    for (int x = 0; x < width; x += 4) {
      const __m128i d = _mm_sub_epi8(load(white + x), load(reference + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * static_cast<ptrdiff_t>(x)),
                       _mm_shuffle_epi8(d, order));
    }
  }

  // The pixels [x, width) of whiteRow, one at a time; returns how many equal the row above.
  static size_t tailEqual(const uint32_t* in, int x, int width, uint32_t* white,
                          const uint32_t* above) {
    size_t equal = 0;
    for (; x < width; ++x) {
      white[x] = onWhite(in[x]) & 0xFFFFFFu;
      equal += white[x] == above[x];
    }
    return equal;
  }
};

// The row kernels of Ssse3Rows, eight pixels a step.
struct Avx2Rows {
  __attribute__((target("avx2"))) static __m256i onWhite8(__m256i p) {
    const __m256i uncovered = _mm256_srli_epi32(_mm256_xor_si256(p, _mm256_set1_epi32(-1)), 24);
    const __m256i spread = _mm256_or_si256(
        uncovered,
        _mm256_or_si256(_mm256_slli_epi32(uncovered, 8), _mm256_slli_epi32(uncovered, 16)));
    return _mm256_and_si256(_mm256_add_epi32(p, spread), _mm256_set1_epi32(0x00FFFFFF));
  }
  __attribute__((target("avx2"))) static __m256i load(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  __attribute__((target("avx2"))) static size_t total(__m256i v) {
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    size_t sum = 0;
    for (uint32_t lane : lanes) sum += lane;
    return sum;
  }

  __attribute__((target("avx2"))) static size_t whiteRow(const uint32_t* in, int width,
                                                         uint32_t* white, const uint32_t* above) {
    __m256i same = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      const __m256i w = onWhite8(load(in + x));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(white + x), w);
      same = _mm256_sub_epi32(same, _mm256_cmpeq_epi32(w, load(above + x)));
    }
    return static_cast<size_t>(width) - total(same) -
           Ssse3Rows::tailEqual(in, x, width, white, above);
  }

  __attribute__((target("avx2"))) static size_t subChanges(const uint32_t* white, int width) {
    __m256i same = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      same = _mm256_sub_epi32(same, _mm256_cmpeq_epi32(load(white + x), load(white + x - 1)));
    }
    size_t equal = total(same);
    for (; x < width; ++x) equal += white[x] == white[x - 1];
    return static_cast<size_t>(width) - equal;
  }

  // As Ssse3Rows::pack; each half of eight pixels is packed in its lane and stored apart.
  __attribute__((target("avx2"))) static void pack(const uint32_t* white, const uint32_t* reference,
                                                   int width, unsigned char filter,
                                                   unsigned char* out) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    *out++ = filter;
    for (int x = 0; x < width; x += 8) {
      const __m256i d =
          _mm256_shuffle_epi8(_mm256_sub_epi8(load(white + x), load(reference + x)), order);
      unsigned char* at = out + 3 * static_cast<ptrdiff_t>(x);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(d));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 12), _mm256_extracti128_si256(d, 1));
    }
  }
};

// Each row on white once, compared with the row above and with itself one pixel on, then
// packed with the filter that leaves fewer pixels that differ; the first row's "above" is
// zeros, as the filters see it.
template <typename Rows>
void filterVector(const unsigned char* pixels, int width, int height, int stride,
                  unsigned char* out, std::vector<uint32_t>& room) {
  const size_t rowWords = 1 + ((static_cast<size_t>(width) + 7) & ~size_t{7});
  room.resize(2 * rowWords);
  std::fill(room.begin(), room.end(), 0);
  uint32_t* above = room.data() + 1;
  uint32_t* white = above + rowWords;
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
  for (int y = 0; y < height; ++y, out += rowBytes) {
    const size_t upChanged = Rows::whiteRow(rowAt(pixels, y, stride), width, white, above);
    if (subIsBetter(upChanged, static_cast<size_t>(width),
                    [&] { return Rows::subChanges(white, width); })) {
      Rows::pack(white, white - 1, width, kFilterSub, out);
    } else {
      Rows::pack(white, above, width, kFilterUp, out);
    }
    std::swap(white, above);
  }
}

#endif

// The filters a pixel at a time, for machines without the vectors.
void filterPngRowsPlain(const unsigned char* pixels, int width, int height, int stride,
                        unsigned char* out, std::vector<uint32_t>& room) {
  const auto words = static_cast<size_t>(width);
  room.resize(words * 3);
  uint32_t* up = room.data();
  uint32_t* sub = up + words;
  uint32_t* black = sub + words;  // the row above the first: the first row stays as it is
  std::fill(black, black + words, 0xFF000000u);
  const uint32_t* above = black;
  const size_t rowBytes = 1 + 3 * words;
  for (int y = 0; y < height; ++y, out += rowBytes) {
    const uint32_t* row = rowAt(pixels, y, stride);
    const size_t upChanged = rowDifferences(row, above, width, up);
    if (subIsBetter(upChanged, words, [&] { return rowDifferences(row, nullptr, width, sub); })) {
      packRow(sub, width, kFilterSub, out);
    } else {
      packRow(up, width, kFilterUp, out);
    }
    above = row;
  }
}

}  // namespace

PngRowFilters pngRowFilters() {
#if defined(__x86_64__)
  return {filterPngRowsPlain, __builtin_cpu_supports("ssse3") ? filterVector<Ssse3Rows> : nullptr,
          __builtin_cpu_supports("avx2") ? filterVector<Avx2Rows> : nullptr};
#else
  return {filterPngRowsPlain, nullptr, nullptr};
#endif
}

void filterPngRows(const unsigned char* pixels, int width, int height, int stride,
                   unsigned char* out, std::vector<uint32_t>& room) {
  static const PngRowFilters::Path path = [] {
    const PngRowFilters paths = pngRowFilters();
    return paths.avx2 ? paths.avx2 : paths.ssse3 ? paths.ssse3 : paths.plain;
  }();
  path(pixels, width, height, stride, out, room);
}

}  // namespace orvo
