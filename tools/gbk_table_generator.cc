// Writes the GBK tables of platform/gbk_table.h as a C++ source file, read from this system's
// iconv: every byte 0x80..0xFF and every lead and trail pair decoded, every code point above
// ASCII encoded. iconv writes some code points as nothing at all (the Unicode tag characters
// U+E0000..U+E007F): those are kept as ranges. Stops with an error (and writes nothing) when
// iconv lacks GBK or does anything the tables cannot hold: a character outside the Basic
// Multilingual Plane, a pair read as two characters, or a code point written as more than two
// bytes.
// Usage: gbk_table_generator OUT.cc
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/gbk_table.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "gbk_table_generator: " << why << "\n";
  std::exit(1);
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      fail(std::string("iconv lacks ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The whole of `in` converted, or nullopt when iconv stops before its end.
  std::optional<std::string> convert(const std::string& in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[16];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    return std::string(buffer, outPtr);
  }

 private:
  iconv_t cd_;
};

// The one code point of UCS-4 (big-endian) bytes; fails on anything else.
uint16_t onlyBmpCodePoint(const std::string& ucs4, const std::string& what) {
  if (ucs4.size() != 4) fail(what + " is not one character");
  uint32_t cp = 0;
  for (unsigned char c : ucs4) cp = cp << 8 | c;
  if (cp == 0 || cp > 0xFFFF) fail(what + " lies outside the Basic Multilingual Plane");
  return static_cast<uint16_t>(cp);
}

std::string hexByte(unsigned b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

std::string ucs4Of(uint32_t cp) {
  return {static_cast<char>(cp >> 24), static_cast<char>(cp >> 16), static_cast<char>(cp >> 8),
          static_cast<char>(cp)};
}

struct Tables {
  std::vector<uint16_t> pairs, bytes, blockOf;
  std::vector<std::vector<uint16_t>> blocks;
  std::vector<uint32_t> dropped;  // first, last of each range written as nothing
};

// Adds cp to the ranges of code points written as nothing (code points come in order).
void addDropped(std::vector<uint32_t>& ranges, uint32_t cp) {
  if (!ranges.empty() && ranges.back() + 1 == cp) {
    ranges.back() = cp;
  } else {
    ranges.push_back(cp);
    ranges.push_back(cp);
  }
}

void readDecoding(Tables& t) {
  using namespace orvo::gbk;
  Converter decode("UCS-4BE", "GBK");
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    auto one = decode.convert(std::string(1, static_cast<char>(b)));
    t.bytes.push_back(one ? onlyBmpCodePoint(*one, "byte " + hexByte(b)) : 0);
  }
  for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead) {
    for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
      std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      auto ucs4 = decode.convert(pair);
      t.pairs.push_back(ucs4 ? onlyBmpCodePoint(*ucs4, "pair " + hexByte(lead) + hexByte(trail))
                             : 0);
    }
  }
}

void readEncoding(Tables& t) {
  Converter encode("GBK", "UCS-4BE");
  t.blocks.assign(1, std::vector<uint16_t>(0x100, 0));
  for (uint32_t high = 0; high < 0x1100; ++high) {
    std::vector<uint16_t> block(0x100, 0);
    bool any = false;
    for (uint32_t low = 0; low < 0x100; ++low) {
      uint32_t cp = high << 8 | low;
      if (cp < 0x80 || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
      auto gbk = encode.convert(ucs4Of(cp));
      if (!gbk) continue;
      if (gbk->empty()) {
        addDropped(t.dropped, cp);
        continue;
      }
      if (high > 0xFF) fail("a code point outside the Basic Multilingual Plane is in GBK");
      if (gbk->size() > 2) fail("a code point is written as more than two GBK bytes");
      unsigned first = static_cast<unsigned char>((*gbk)[0]);
      block[low] = static_cast<uint16_t>(
          gbk->size() == 1 ? first : first << 8 | static_cast<unsigned char>((*gbk)[1]));
      any = true;
    }
    if (high > 0xFF) continue;
    t.blockOf.push_back(any ? static_cast<uint16_t>(t.blocks.size()) : 0);
    if (any) t.blocks.push_back(std::move(block));
  }
}

template <typename T>
void writeArray(std::ostream& out, const std::vector<T>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    out << (i % 12 == 0 ? "\n    " : " ") << values[i] << ",";
  }
}

void writeSource(std::ostream& out, const Tables& t) {
  out << "// Generated by tools/gbk_table_generator.cc from this system's iconv; do not edit.\n"
         "#include \"platform/gbk_table.h\"\n\nnamespace orvo::gbk {\n\n"
         "const uint16_t kPairToUnicode[] = {";
  writeArray(out, t.pairs);
  out << "\n};\n\nconst uint16_t kByteToUnicode[] = {";
  writeArray(out, t.bytes);
  out << "\n};\n\nconst uint16_t kUnicodeBlockOf[] = {";
  writeArray(out, t.blockOf);
  out << "\n};\n\nconst uint16_t kUnicodeBlocks[][0x100] = {";
  for (const auto& block : t.blocks) {
    out << "\n  {";
    writeArray(out, block);
    out << "\n  },";
  }
  out << "\n};\n\nconst uint32_t kDroppedRanges[] = {";
  writeArray(out, t.dropped);
  out << "\n};\nconst size_t kDroppedRangeCount = " << t.dropped.size() / 2
      << ";\n\n}  // namespace orvo::gbk\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) fail("usage: gbk_table_generator OUT.cc");
  Tables tables;
  readDecoding(tables);
  readEncoding(tables);
  const std::string path = argv[1];
  std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
  writeSource(out, tables);
  out.close();
  if (!out || std::rename((path + ".tmp").c_str(), path.c_str()) != 0) {
    fail("cannot write " + path);
  }
  return 0;
}
