// Query strings and forms: percent-decoding, fields, charsets and UTF-8 repair.
#include "platform/http/form_decoding.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/text.h"

namespace orvo {
namespace {

// An escape counts only when two hex digits follow the percent sign; otherwise the sign stays and
// decoding goes on with the next character. So "%%41" keeps its first percent sign and turns "%41"
// into "A". The expected value of "%00" needs an explicit length of 1, because a plain literal
// would end at the zero byte.
TEST(PercentDecodeTest, DecodesBytesAndKeepsBrokenEscapes) {
  struct Case {
    std::string_view in;
    bool plusIsBlank;
    std::string_view out;
  } cases[] = {
      {"a%20b+c", true, "a b c"},
      {"a+b", false, "a+b"},
      {"%2e%2E%2f", true, "../"},
      {"%CD%BC", true, "\xCD\xBC"},
      {"%00", true, std::string_view("\0", 1)},
      {"100%", true, "100%"},
      {"%4", true, "%4"},
      {"%zz%4g", true, "%zz%4g"},
      {"%%41", true, "%A"},
  };
  for (const Case& c : cases) EXPECT_EQ(percentDecode(c.in, c.plusIsBlank), c.out) << c.in;
}

// Fields are split before they are decoded, so the escaped "=" and "&" end up inside the values.
// Names are matched without regard to case, which joins a and A to "1, 2". The six entries are a,
// b, A, c, the empty name and d; the gap in "&&" adds none.
TEST(DecodeFieldsTest, KeepsOrderRepeatsAndEmptyValues) {
  KeyValues fields = decodeFields("a=1&&b&A=2&c=x%3Dy&=v&d=%26", PageCharset::kUtf8);
  EXPECT_EQ(fields.get("a"), "1, 2");
  EXPECT_TRUE(fields.contains("b"));
  EXPECT_EQ(fields.get("b"), "");
  EXPECT_EQ(fields.get("c"), "x=y");
  EXPECT_EQ(fields.get(""), "v");
  EXPECT_EQ(fields.get("d"), "&");
  EXPECT_EQ(fields.entries().size(), 6u);
}

TEST(DecodeFieldsTest, ConvertsNamesAndValuesFromTheCharset) {
  // 图表 in GBK is CD BC B1 ED; in UTF-8 E5 9B BE E8 A1 A8.
  EXPECT_EQ(decodeFields("%CD%BC=%B1%ED", PageCharset::kGbk).get("图"), "表");
  // The same name and value in the other charset must give the same UTF-8 result, so code that
  // reads the fields need not know what was sent.
  EXPECT_EQ(decodeFields("%E5%9B%BE=%E8%A1%A8", PageCharset::kUtf8).get("图"), "表");
}

// Each invalid byte becomes one U+FFFD (EF BF BD), not each broken sequence: the two bytes E5 9B
// of a cut character give two of them. The literal around "b" is split because b is a hex digit
// and would otherwise belong to the \xFF escape.
TEST(RepairUtf8Test, ReplacesEveryInvalidByte) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"plain", "plain"},
      {"图\xF0\x9F\x98\x80", "图\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
      {"\xE5\x9B", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // cut short
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(repairUtf8(c.in), c.out);
}

// An unknown charset gives no value rather than a default. The target is cut at its first question
// mark, so a later one belongs to the query.
TEST(CharsetTest, NamesAndTargetParts) {
  EXPECT_EQ(parseCharset("GBK"), PageCharset::kGbk);
  EXPECT_EQ(parseCharset("utf-8"), PageCharset::kUtf8);
  EXPECT_EQ(parseCharset("UTF8"), PageCharset::kUtf8);
  EXPECT_EQ(parseCharset("latin1"), std::nullopt);
  EXPECT_EQ(queryPart("/a.asp?x=1?y"), "x=1?y");
  EXPECT_EQ(queryPart("/a.asp"), "");
  EXPECT_EQ(pathPart("/a.asp?x=1"), "/a.asp");
}

// Random query strings of escapes, separators and broken bytes: every decoded name and value
// is valid UTF-8 in either charset, and nothing reads past the text.
TEST(DecodeFieldsTest, RandomQueryStringsGiveValidText) {
  // Single characters are drawn from this text, so escapes come together only by chance and are
  // often broken.
  const std::string alphabet = "a=&+%2F%ZZ%C3%A9%B1%ED%FF\x80\xC3;";
  // The fixed seed makes a failing query come up again in the next run.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<size_t> length(0, 60), pick(0, alphabet.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string query(length(random), '\0');
    for (char& c : query) c = alphabet[pick(random)];
    // Decoding can only shorten the text, since an escape of three bytes becomes one and other
    // bytes stay single.
    EXPECT_LE(percentDecode(query, true).size(), query.size());
    for (PageCharset charset : {PageCharset::kGbk, PageCharset::kUtf8}) {
      const KeyValues fields = decodeFields(query, charset);
      for (const auto& [name, value] : fields.entries()) {
        ASSERT_TRUE(isValidUtf8(name) && isValidUtf8(value)) << ::testing::PrintToString(query);
      }
    }
  }
}

}  // namespace
}  // namespace orvo
