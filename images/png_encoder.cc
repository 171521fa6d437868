// PNG chunks around the filtered rows (images/png_rows.h) in a zlib stream of runs and literals.
#include "images/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "images/adler32.h"
#include "images/deflate_runs.h"
#include "images/png_rows.h"
#include "images/uncleared_bytes.h"

namespace orvo {

namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
// The buffers a thread keeps for its next picture, when they are no larger than this.
constexpr size_t kKeptBytes = size_t{4} << 20;

// Writes the high byte first, as PNG requires, whatever the machine's byte order: 300 becomes 00
// 00 01 2C.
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

// What one picture is encoded through: its filtered rows and the zlib stream, kept for the
// thread's next picture and never cleared (every byte read is written first).
struct Buffers {
  UnclearedBytes filtered, compressed;
  std::vector<uint32_t> rows;
  Uncleared<uint16_t> tokens;
};

// The zlib stream of `data`: its header, the deflate stream, the Adler-32 of the data.
std::string_view zlibStream(const unsigned char* data, size_t size, Buffers& b) {
  unsigned char* const start = b.compressed.atLeast(deflateRunsBound(size) + 6);
  unsigned char* out = start;
  *out++ = 0x78;  // deflate, 32K window
  *out++ = 0x01;  // fastest, and a check of the two bytes
  out += deflateRuns(data, size, b.tokens.atLeast(deflateRunsTokens(size)), out);
  const uint32_t adler = adler32Of(kAdler32Start, data, size);
  for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<unsigned char>(adler >> shift);
  return {reinterpret_cast<const char*>(start), static_cast<size_t>(out - start)};
}

// The buffers of this thread's last picture, kept while they are small.
Buffers& threadBuffers() {
  thread_local Buffers buffers;
  return buffers;
}

void releaseLarge(Buffers& b) {
  b.filtered.releaseAbove(kKeptBytes);
  b.compressed.releaseAbove(kKeptBytes);
  b.tokens.releaseAbove(kKeptBytes);
  if (b.rows.capacity() * 4 > kKeptBytes) std::vector<uint32_t>().swap(b.rows);
}

}  // namespace

std::string encodeOpaquePng(const unsigned char* pixels, int width, int height, int stride) {
  std::string header;
  appendUint32(header, static_cast<uint32_t>(width));
  appendUint32(header, static_cast<uint32_t>(height));
  // 8 bits a channel, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
  header.append("\x08\x02\x00\x00\x00", 5);
  Buffers& buffers = threadBuffers();
  const size_t filteredBytes = filteredPngBytes(width, height);
  unsigned char* filtered = buffers.filtered.atLeast(filteredBytes + kFilterSpill);
  filterPngRows(pixels, width, height, stride, filtered, buffers.rows);
  const std::string_view data = zlibStream(filtered, filteredBytes, buffers);
  std::string png(kSignature);
  png.reserve(png.size() + data.size() + 64);
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", data);
  appendChunk(png, "IEND", {});
  releaseLarge(buffers);
  return png;
}

}  // namespace orvo
