// PNG chunks, the Sub filter and zlib.
#include "images/png_encoder.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace orvo {

namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
constexpr int kDeflateLevel = 3;
constexpr unsigned char kFilterSub = 1;

// Writes the high byte first, as PNG requires, whatever the machine's byte order: 300 becomes 00
// 00 01 2C.
void appendUint32(std::string& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, 4);
}

void appendChunk(std::string& out, std::string_view type, std::string_view data) {
  appendUint32(out, static_cast<uint32_t>(data.size()));
  // Marks the place after the length, because the CRC covers the type and the data but not the
  // length.
  const size_t typeAt = out.size();
  out.append(type);
  out.append(data);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + typeAt),
                    static_cast<uInt>(out.size() - typeAt));
  appendUint32(out, static_cast<uint32_t>(crc));
}

// One channel of a premultiplied pixel as it looks on white.
unsigned char onWhite(uint32_t premultiplied, int shift, uint32_t alpha) {
  // Premultiplied channels are at most alpha, so the sum stays within 255. A channel of 64 at
  // alpha 128 gives 64 + 127 = 191; a fully transparent pixel gives 255, white.
  return static_cast<unsigned char>(((premultiplied >> shift) & 0xFF) + (255 - alpha));
}

// The scanlines as PNG filters them: a filter byte, then RGB differences to the left pixel.
std::vector<unsigned char> filteredRows(const unsigned char* pixels, int width, int height,
                                        int stride) {
  // A row two pixels wide takes 1 + 2 * 3 = 7 bytes.
  const size_t rowBytes = 1 + static_cast<size_t>(width) * 3;
  std::vector<unsigned char> rows(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Steps by stride rather than width * 4, since cairo may pad its rows.
    const auto* in = reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
    unsigned char* out = rows.data() + rowBytes * static_cast<size_t>(y);
    *out++ = kFilterSub;
    // Starts at zero for each row, as Sub defines it, so the first pixel is stored unchanged.
    unsigned char left[3] = {0, 0, 0};
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x];
      const uint32_t alpha = p >> 24;
      const unsigned char rgb[3] = {onWhite(p, 16, alpha), onWhite(p, 8, alpha),
                                    onWhite(p, 0, alpha)};
      // Differences wrap modulo 256: 10 after 200 is stored as 66, and a decoder gets 200 + 66 =
      // 266, which is 10 again.
      for (int c = 0; c < 3; ++c) {
        *out++ = static_cast<unsigned char>(rgb[c] - left[c]);
        left[c] = rgb[c];
      }
    }
  }
  return rows;
}

std::string deflated(const std::vector<unsigned char>& data) {
  // compressBound() gives the worst case, so the buffer cannot be too small. compress2() then sets
  // size to the bytes really written, and the resize below cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, data.data(),
                static_cast<uLong>(data.size()), kDeflateLevel) != Z_OK) {
    throw std::runtime_error("PNG: zlib could not compress the picture");
  }
  out.resize(size);
  return out;
}

}  // namespace

std::string encodeOpaquePng(const unsigned char* pixels, int width, int height, int stride) {
  // IHDR data is 13 bytes: two sizes of four and five single bytes. The explicit length 5 below is
  // needed because the literal contains zero bytes.
  std::string header;
  appendUint32(header, static_cast<uint32_t>(width));
  appendUint32(header, static_cast<uint32_t>(height));
  // 8 bits a channel, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
  header.append("\x08\x02\x00\x00\x00", 5);
  const std::string data = deflated(filteredRows(pixels, width, height, stride));
  std::string png(kSignature);
  // The three chunks add 12 bytes each and IHDR 13 of data, 49 in all, so 64 spares a
  // reallocation.
  png.reserve(png.size() + data.size() + 64);
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", data);
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace orvo
