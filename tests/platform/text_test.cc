// UTF-8 by code point, lower-casing, replacement and GBK conversion.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvo {
namespace {

TEST(TextTest, CharactersAreCodePointsAndAnInvalidByteIsOne) {
  // The literal is split after \xFF because a hex escape takes in the hex digits that follow it,
  // and b is one.
  const std::string text =
      "a配\xFF"
      "b😀";  // a, 配, invalid byte, b, U+1F600
  EXPECT_EQ(5u, charLength(text));
  EXPECT_EQ(0u, charLength(""));
  EXPECT_EQ(3u, charLength("\xE9\x85"
                           "x"));  // truncated sequence: two bytes, then x
  EXPECT_EQ("a配", leftChars(text, 2));
  EXPECT_EQ(text, leftChars(text, 99));
  EXPECT_EQ("", leftChars(text, 0));
  // The start counts from 0 and, like the length, is in characters: 1 skips a, and the two taken
  // are the three bytes of 配 and the lone invalid byte.
  EXPECT_EQ("配\xFF", midChars(text, 1, 2));
  EXPECT_EQ("b😀", midChars(text, 3));
  EXPECT_EQ("", midChars(text, 9));
}

TEST(TextTest, LowerTextCoversAsciiAndLatin1Only) {
  // In UTF-8, À is C3 80 and à is C3 A0, so lowering adds 0x20 to the second byte. × (C3 97) must
  // be left out, or it would become ÷ (C3 B7). The signs @ [ ` { stand just outside the ASCII
  // letter ranges and check their bounds.
  const struct {
    const char* text;
    const char* lower;
  } cases[] = {
      {"ÀBC×Ý", "àbc×ý"},
      {"ÞÐÖØ", "þðöø"},
      {"ÿ ß é", "ÿ ß é"},  // already lower or without a capital here
      {"ŸĀΣ", "ŸĀΣ"},      // beyond Latin-1
      {"DROP Table", "drop table"},
      {"@[`{", "@[`{"},
      {"\xC3\xC3\x80", "\xC3\xC3\xA0"},  // a stray lead byte, then À
      {"\x80", "\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lower, lowerText(c.text)) << c.text;
  EXPECT_TRUE(equalsNoCase("System_Pass", "SYSTEM_pass"));
  EXPECT_TRUE(equalsNoCase("ÉTÉ", "été"));
  EXPECT_FALSE(equalsNoCase("a", "ab"));
  EXPECT_FALSE(equalsNoCase("×", "÷"));  // U+00D7 has no lower form
  // These two lie 0x20 apart, as A and a do, so a comparison that merely ignores that bit would
  // take them for equal.
  EXPECT_FALSE(equalsNoCase("[", "{"));
}

TEST(TextTest, ReplaceAll) {
  EXPECT_EQ("x-y-z", replaceAll("x@y@z", "@", "-"));
  // Matches are taken from the left without overlap: those at 0 and 2 become b, and the fifth a is
  // left over.
  EXPECT_EQ("bba", replaceAll("aaaaa", "aa", "b"));
  EXPECT_EQ("pw=secret!", replaceAll("pw=@P@", "@P@", "secret!"));
  EXPECT_EQ("Aa", replaceAll("Aa", "A", "A"));
  // An empty search text would match at every position, so it leaves the text unchanged.
  EXPECT_EQ("abc", replaceAll("abc", "", "x"));
  EXPECT_EQ("ac", replaceAll("abbbc", "b", ""));
}

TEST(TextTest, Utf8CharAndValidity) {
  EXPECT_EQ("A", utf8Char(0x41));
  EXPECT_EQ("\xC3\xBF", utf8Char(0xFF));
  EXPECT_EQ("配", utf8Char(0x914D));
  EXPECT_EQ("😀", utf8Char(0x1F600));
  // A surrogate and a number past U+10FFFF are not characters; both give U+FFFD, which is EF BF
  // BD.
  EXPECT_EQ("\xEF\xBF\xBD", utf8Char(0xD800));
  EXPECT_EQ("\xEF\xBF\xBD", utf8Char(0x110000));
  for (const char* valid : {"", "abc", "配置信息", "😀", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_TRUE(isValidUtf8(valid)) << valid;
  }
  // In order: a byte UTF-8 never uses, "/" in overlong forms of two and three bytes, the surrogate
  // U+D800, U+110000, a cut sequence and a stray continuation byte.
  for (const char* invalid : {"\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                              "\xF4\x90\x80\x80", "\xE9\x85", "a\x80"}) {
    EXPECT_FALSE(isValidUtf8(invalid)) << invalid;
  }
}

TEST(TextTest, GbkRoundTrip) {
  EXPECT_EQ("\xD6\xD0\xCE\xC4", utf8ToGbk("中文"));
  EXPECT_EQ("中文", gbkToUtf8("\xD6\xD0\xCE\xC4"));
  for (const char* text : {"配置信息", "图表管理系统", "[配置信息]\nSystem_pass=pw\n", ""}) {
    std::string gbk = utf8ToGbk(text);
    // Without this check, two functions that return their input unchanged would pass the round
    // trip.
    EXPECT_TRUE(gbk.empty() || gbk != text);
    EXPECT_EQ(text, gbkToUtf8(gbk));
  }
  std::string big(10000, 'x');
  big += "图表";
  EXPECT_EQ(big, gbkToUtf8(utf8ToGbk(big)));  // longer than one conversion buffer
}

// ASCII is tested several bytes at a time: a character, a stray byte or a character GBK lacks
// is found at every place among ASCII text, on either side of the steps, and runs around it
// come out as they went in, both ways.
TEST(TextTest, GbkConversionFindsEveryByteAmongAscii) {
  const struct {
    std::string utf8, gbk;
  } kinds[] = {{"中", "\xD6\xD0"}, {"\xFF", "?"}, {"😀", "&#128512;"}};
  constexpr size_t kLength = 80;
  for (const auto& kind : kinds) {
    for (size_t at = 0; at <= kLength; ++at) {
      const std::string before(at, 'a'), after(kLength - at, 'b');
      const std::string converted = utf8ToGbk(before + kind.utf8 + after);
      ASSERT_EQ(converted, before + kind.gbk + after) << kind.gbk << " at " << at;
      std::string appended = "x";
      appendUtf8AsGbk(appended, before + kind.utf8 + after);
      ASSERT_EQ(appended, "x" + converted) << kind.gbk << " at " << at;
    }
  }
  for (size_t at = 0; at <= kLength; ++at) {
    const std::string before(at, 'a'), after(kLength - at, 'b');
    ASSERT_EQ(gbkToUtf8(before + "\xD6\xD0" + after), before + "中" + after) << at;
  }
  EXPECT_EQ(utf8ToGbk(std::string(kLength, 'z')), std::string(kLength, 'z'));
  EXPECT_EQ(utf8ToGbk(std::string("nul \0 inside 中", 16)),
            std::string("nul \0 inside \xD6\xD0", 15));
}

TEST(TextTest, InvalidGbkBecomesReplacementCharacters) {
  // A blank cannot be a trail byte, so after D6 it is read on its own. 40 can be one, so A1 40 is
  // consumed as a pair and gives a single U+FFFD.
  const struct {
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"a\xD6", "a\uFFFD"},                        // a lead byte at the end
      {"\xD6 x", "\uFFFD x"},                      // a lead byte without its trail keeps the blank
      {"\xD6\xD0\xA1\x40\xCE\xC4", "中\uFFFD文"},  // an unassigned pair is one character
  };
  for (const auto& c : cases) EXPECT_EQ(c.utf8, gbkToUtf8(c.gbk)) << c.utf8;
}

TEST(TextTest, Utf8ToGbkWritesReferencesForMissingCharacters) {
  EXPECT_EQ("&#128512;", utf8ToGbk("😀"));
  EXPECT_EQ("\xD6\xD0&#128512;\xCE\xC4", utf8ToGbk("中😀文"));
  // The tag characters, which a plain conversion would lose without a trace.
  EXPECT_EQ("a&#917504;&#917505;&#917631;b", utf8ToGbk("a\U000E0000\U000E0001\U000E007Fb"));
  EXPECT_EQ("a?b", utf8ToGbk("a\xFF"
                             "b"));
  EXPECT_EQ("??x", utf8ToGbk("\xE9\x85"
                             "x"));
  EXPECT_EQ("a?", utf8ToGbk("a\xE9"));
}

TEST(TextTest, GbkConversionIsSafeOnSeveralThreads) {
  const std::string text = std::string(2000, 'a') + "图表管理系统😀";
  const std::string gbk = utf8ToGbk(text);
  // This differs from text, since the emoji comes back as its reference; the threads therefore
  // compare with this result.
  const std::string back = gbkToUtf8(gbk);
  std::vector<std::thread> threads;
  threads.reserve(4);
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it. Each thread counts in its own
    // element, so no lock is needed.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (utf8ToGbk(text) != gbk || gbkToUtf8(gbk) != back) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::vector<int>(4, 0), failures);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// Chunks cut anywhere, inside characters too, give what the whole text gives: GBK
// characters, references for characters GBK lacks, "?" for invalid and cut bytes.
TEST(TextTest, StreamedGbkEqualsWholeConversionWhereverCut) {
  const std::string text = "图表 <v:rect>华东 €😀 \xE4\xB8 x \xFF\xF0\x9F 末尾\xE5\x8D";
  const std::string whole = utf8ToGbk(text);
  for (size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
    // Equal cuts give an empty middle chunk, which must change nothing.
    for (size_t cut2 = cut1; cut2 <= text.size(); cut2 += 3) {
      Utf8ToGbkStream stream;
      std::string out;
      stream.write(std::string_view(text).substr(0, cut1), out);
      stream.write(std::string_view(text).substr(cut1, cut2 - cut1), out);
      stream.write(std::string_view(text).substr(cut2), out);
      // The text ends in E5 8D, the start of a three-byte character; only here is it known that no
      // third byte follows.
      stream.finish(out);
      ASSERT_EQ(whole, out) << "cut at " << cut1 << " and " << cut2;
    }
  }
  Utf8ToGbkStream byteByByte;
  std::string out;
  for (char c : text) byteByByte.write(std::string_view(&c, 1), out);
  byteByByte.finish(out);
  EXPECT_EQ(whole, out);
}

}  // namespace
}  // namespace orvo
