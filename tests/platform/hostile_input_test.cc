// Hostile input: the text readers of the platform fed many random texts made of the
// characters their grammars care about (quotes, brackets, comment marks, escapes, GBK lead and
// trail bytes, broken UTF-8). Each must neither crash nor read out of bounds (the sanitizer
// run checks that) and must keep the promise it makes about its result.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/convert.h"
#include "platform/data.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/statement_check.h"
#include "platform/text.h"

namespace orvo {
namespace {

constexpr int kRounds = 20000;

// Random texts of up to `maxLength` bytes, drawn mostly from `alphabet` and sometimes from any
// byte value.
class TextSource {
 public:
  TextSource(std::string alphabet, size_t maxLength)
      : alphabet_(std::move(alphabet)), maxLength_(maxLength) {}

  std::string next() {
    std::uniform_int_distribution<size_t> length(0, maxLength_);
    std::uniform_int_distribution<size_t> pick(0, alphabet_.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255), odds(0, 9);
    std::string text(length(random_), '\0');
    for (char& c : text) {
      c = odds(random_) == 0 ? static_cast<char>(anyByte(random_)) : alphabet_[pick(random_)];
    }
    return text;
  }

 private:
  std::mt19937 random_{20261222};
  std::string alphabet_;
  size_t maxLength_;
};

// Bytes that start, continue and break multi-byte characters in UTF-8 and GBK.
const std::string kMultiByte = "a\x81\x40\xA1\xFE\x7F\xC3\xA9\xE5\x9B\xBE\xF0\x9F\x98\x80\x80\xBF";

TEST(HostileInput, TextConversionsGiveValidUtf8AndCutAtCharacters) {
  TextSource source(kMultiByte, 24);
  for (int i = 0; i < kRounds; ++i) {
    const std::string bytes = source.next();
    const std::string utf8 = gbkToUtf8(bytes);
    ASSERT_TRUE(isValidUtf8(utf8)) << ::testing::PrintToString(bytes);
    // Back to GBK every character survives; U+FFFD, which GBK lacks, as a character reference.
    EXPECT_EQ(replaceAll(utf8, "\xEF\xBF\xBD", "&#65533;"), gbkToUtf8(utf8ToGbk(utf8)))
        << ::testing::PrintToString(bytes);
    const size_t length = charLength(bytes);
    const std::string left = leftChars(bytes, length / 2);
    EXPECT_EQ(0u, bytes.rfind(left, 0)) << "leftChars gives a prefix";
    EXPECT_LE(midChars(bytes, length / 2 + 1).size(), bytes.size());
    EXPECT_EQ(lowerText(bytes).size(), lowerText(lowerText(bytes)).size());
  }
}

TEST(HostileInput, NumbersAndDatesReadBackWhatTheyWrite) {
  TextSource source("0123456789 +-.eE:/AMPamp", 20);
  std::mt19937_64 bits(7);
  for (int i = 0; i < kRounds; ++i) {
    const std::string text = source.next();
    if (std::optional<double> x = parseNumber(text); x && std::isfinite(*x)) {
      std::optional<double> again = parseNumber(numberText(*x));
      ASSERT_TRUE(again) << text;
      EXPECT_NEAR(*x, *again, std::abs(*x) * 1e-14) << text;
    }
    if (std::optional<double> day = parseDate(text)) {
      std::optional<double> again = parseDate(dateText(*day));
      ASSERT_TRUE(again) << text << " -> " << dateText(*day);
      EXPECT_NEAR(*day, *again, 1.0 / 86400) << text;
    }
    // Any double, NaN and infinities included, has a number text.
    double any = std::bit_cast<double>(bits());
    EXPECT_FALSE(numberText(any).empty());
  }
}

TEST(HostileInput, SqlTextChecksGiveAPrefixOrARefusal) {
  TextSource source("ab ;'\"`[]-/*#\\\n$!Ee", 30);
  for (int i = 0; i < kRounds; ++i) {
    const std::string sql = source.next();
    for (SqlDialect dialect : {SqlDialect::kGeneral, SqlDialect::kPostgres}) {
      if (std::optional<std::string_view> first = firstStatement(sql, dialect)) {
        EXPECT_EQ(0u, sql.rfind(std::string(*first), 0)) << sql;
      }
      onlyBlanksAndComments(sql, dialect);
    }
  }
}

TEST(HostileInput, ConnectionStringsAreReadWithoutFault) {
  TextSource connection("ab =;'\"{} \t", 30);
  for (int i = 0; i < kRounds; ++i) {
    for (const auto& [key, value] : parseConnectionString(connection.next())) {
      EXPECT_EQ(key.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << key;
      EXPECT_EQ(key.find_first_of(";="), std::string::npos) << key;
    }
  }
}

}  // namespace
}  // namespace orvo
