// PNG chunks, the row filters and a deflate stream of runs and literals.
#include "images/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "images/deflate_runs.h"

namespace orvo {

namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
constexpr unsigned char kFilterSub = 1;
constexpr unsigned char kFilterUp = 2;
// The buffers a thread keeps for its next picture, when they are no larger than this.
constexpr size_t kKeptBytes = size_t{4} << 20;

void appendUint32(std::string& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, 4);
}

// Appends a chunk whose data is `data`, its length and CRC around it.
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
  appendUint32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.append(type);
  out.append(data);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + typeAt),
                          static_cast<uInt>(out.size() - typeAt));
  appendUint32(out, static_cast<uint32_t>(crc));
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

// What one picture is encoded through: its filtered rows and the zlib stream.
struct Buffers {
  std::vector<unsigned char> filtered, compressed;
  std::vector<uint32_t> differences;
  std::vector<uint16_t> tokens;
};

// The byte differences of row `in` to `reference` (the row above for Up, null for Sub: the
// pixel on the left), pixel by pixel, into `differences`; returns how many pixels differ.
// Whole words first, which the compiler can do several at a time; packed to RGB after.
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

// The scanlines as PNG filters them, each a filter byte and the row: with Up (the difference to
// the row above), or with Sub (to the pixel on the left) where that leaves fewer pixels that
// are not zeros, so that rows repeated and flat areas become runs of zeros.
void filterRows(const unsigned char* pixels, int width, int height, int stride, Buffers& b) {
  const size_t rowBytes = 1 + static_cast<size_t>(width) * 3;
  b.filtered.resize(rowBytes * static_cast<size_t>(height) + 1);  // + the byte putRgb spills
  const auto words = static_cast<size_t>(width);
  b.differences.resize(words * 3);
  uint32_t* up = b.differences.data();
  uint32_t* sub = up + words;
  uint32_t* black = sub + words;  // the row above the first: the first row stays as it is
  std::fill(black, black + words, 0xFF000000u);
  const uint32_t* above = black;
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
    unsigned char* out = b.filtered.data() + rowBytes * static_cast<size_t>(y);
    const size_t upChanged = rowDifferences(row, above, width, up);
    if (upChanged * 4 > words && rowDifferences(row, nullptr, width, sub) < upChanged) {
      packRow(sub, width, kFilterSub, out);
    } else {
      packRow(up, width, kFilterUp, out);
    }
    above = row;
  }
  b.filtered.pop_back();
}

// The zlib stream of `data`: its header, the deflate stream, the Adler-32 of the data.
std::string_view zlibStream(const std::vector<unsigned char>& data, Buffers& b) {
  b.compressed.resize(deflateRunsBound(data.size()) + 6);
  unsigned char* out = b.compressed.data();
  *out++ = 0x78;  // deflate, 32K window
  *out++ = 0x01;  // fastest, and a check of the two bytes
  out += deflateRuns(data.data(), data.size(), b.tokens, out);
  const auto adler = static_cast<uint32_t>(
      adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
  for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<unsigned char>(adler >> shift);
  return {reinterpret_cast<const char*>(b.compressed.data()),
          static_cast<size_t>(out - b.compressed.data())};
}

// The buffers of this thread's last picture, kept while they are small.
Buffers& threadBuffers() {
  thread_local Buffers buffers;
  return buffers;
}

void releaseLarge(Buffers& b) {
  for (std::vector<unsigned char>* v : {&b.filtered, &b.compressed}) {
    if (v->capacity() > kKeptBytes) std::vector<unsigned char>().swap(*v);
  }
  if (b.tokens.capacity() * sizeof(uint16_t) > kKeptBytes) std::vector<uint16_t>().swap(b.tokens);
  if (b.differences.capacity() * 4 > kKeptBytes) std::vector<uint32_t>().swap(b.differences);
}

}  // namespace

std::string encodeOpaquePng(const unsigned char* pixels, int width, int height, int stride) {
  std::string header;
  appendUint32(header, static_cast<uint32_t>(width));
  appendUint32(header, static_cast<uint32_t>(height));
  // 8 bits a channel, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
  header.append("\x08\x02\x00\x00\x00", 5);
  Buffers& buffers = threadBuffers();
  filterRows(pixels, width, height, stride, buffers);
  const std::string_view data = zlibStream(buffers.filtered, buffers);
  std::string png(kSignature);
  png.reserve(png.size() + data.size() + 64);
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", data);
  appendChunk(png, "IEND", {});
  releaseLarge(buffers);
  return png;
}

}  // namespace orvo
