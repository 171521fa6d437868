// The GBK conversions, made from tables built at build time, against glibc's iconv over the
// whole range: every byte and byte pair of GBK input, every code point of UTF-8 input, with the
// same handling of what iconv refuses (U+FFFD for GBK that is no character, "&#N;" for a
// character GBK lacks or iconv writes as nothing, "?" for a byte that is not UTF-8).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace orvo {
namespace {

// The conversions as iconv makes them, refused sequences handled as the tables' conversions
// promise.
class IconvReference {
 public:
  IconvReference() : fromGbk_(iconv_open("UTF-8", "GBK")), intoGbk_(iconv_open("GBK", "UTF-8")) {}
  ~IconvReference() {
    iconv_close(fromGbk_);
    iconv_close(intoGbk_);
  }
  IconvReference(const IconvReference&) = delete;
  IconvReference& operator=(const IconvReference&) = delete;

  std::string gbkToUtf8(std::string_view in) {
    std::string out;
    while (convert(fromGbk_, in, out) != 0) {
      out += "\uFFFD";
      auto lead = static_cast<unsigned char>(in[0]);
      auto trail = in.size() > 1 ? static_cast<unsigned char>(in[1]) : 0;
      bool pair = lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
      in.remove_prefix(pair ? 2 : 1);
    }
    return out;
  }

  // Sequence by sequence, so that a character iconv writes as nothing at all (the Unicode tag
  // characters) is seen and taken, like one it refuses, as a character GBK lacks.
  std::string utf8ToGbk(std::string_view in) {
    std::string out;
    while (!in.empty()) {
      size_t length = utf8SequenceLength(in);
      if (length == 0) {
        out += '?';
        in.remove_prefix(1);
        continue;
      }
      std::string_view sequence = in.substr(0, length);
      std::string converted;
      if (convert(intoGbk_, sequence, converted) != 0 || converted.empty()) {
        char32_t cp = static_cast<unsigned char>(in[0]) & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
          cp = cp << 6 | (static_cast<unsigned char>(in[k]) & 0x3F);
        }
        converted = "&#" + std::to_string(cp) + ";";
      }
      out += converted;
      in.remove_prefix(length);
    }
    return out;
  }

 private:
  // Converts `in` until the end or a refused sequence; returns the errno that stopped it (0 at
  // the end), with `in` at what stopped it.
  static int convert(iconv_t cd, std::string_view& in, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    while (!in.empty()) {
      char* inPtr = const_cast<char*>(in.data());
      size_t inLeft = in.size();
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
      int error = result == static_cast<size_t>(-1) ? errno : 0;
      out.append(buffer, outPtr);
      in.remove_prefix(in.size() - inLeft);
      if (error != 0 && error != E2BIG) return error;
    }
    return 0;
  }

  iconv_t fromGbk_;
  iconv_t intoGbk_;
};

std::string bytes(std::initializer_list<unsigned> values) {
  std::string s;
  for (unsigned v : values) s += static_cast<char>(v);
  return s;
}

TEST(GbkAgainstIconv, EveryByteAndPairOfGbkInput) {
  IconvReference iconv;
  int differences = 0;
  for (unsigned first = 0x80; first <= 0xFF; ++first) {
    std::string alone = bytes({first});
    differences += gbkToUtf8(alone) != iconv.gbkToUtf8(alone);
    for (unsigned second = 0; second <= 0xFF; ++second) {
      // The pair alone, then with ASCII and with another lead byte after it.
      for (const std::string& input : {bytes({first, second}), bytes({first, second, 'A'}),
                                       bytes({'x', first, second, 0xD6})}) {
        std::string ours = gbkToUtf8(input);
        std::string theirs = iconv.gbkToUtf8(input);
        if (ours != theirs && ++differences <= 5) {
          ADD_FAILURE() << "GBK " << std::hex << first << " " << second << ": " << ours
                        << " against iconv's " << theirs;
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(GbkAgainstIconv, EveryCodePointOfUtf8Input) {
  IconvReference iconv;
  int differences = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string input = "a" + utf8Char(cp) + "\xC3\xA9";  // between ASCII and a character GBK has
    std::string ours = utf8ToGbk(input);
    std::string theirs = iconv.utf8ToGbk(input);
    if (ours != theirs && ++differences <= 5) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(cp) << ": " << ours
                    << " against iconv's " << theirs;
    }
  }
  EXPECT_EQ(differences, 0);
}

// Mixed text: ASCII, characters of both kinds, bytes that are no character, cut sequences,
// drawn at random (a fixed seed), both ways.
TEST(GbkAgainstIconv, MixedTextBothWays) {
  IconvReference iconv;
  const std::string pieces[] = {
      "a",        " ",    "中",   "\xE2\x82\xAC", "😀",        "\xF3\xA0\x80\x81", "\xED\xA0\x80",
      "\xE9\x85", "\xFF", "\x80", "\xD6\xD0",     "\xA1\x40", "\xC0\xAF",         "\x81",
      "\xFE\xFE", "\x7F"};
  std::mt19937 random(2026);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int k = 0; k < 8; ++k) text += pieces[pick(random)];
    ASSERT_EQ(gbkToUtf8(text), iconv.gbkToUtf8(text)) << "as GBK: " << text;
    ASSERT_EQ(utf8ToGbk(text), iconv.utf8ToGbk(text)) << "as UTF-8: " << text;
  }
}

}  // namespace
}  // namespace orvo
