// Conversions between Variant kinds, number texts and comparison.
#include "platform/convert.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/date.h"
#include "platform/dispatch.h"
#include "platform/error.h"
#include "tests/support/script_errors.h"

namespace orvo {
namespace {

using testing::errorNumberOf;

// An object whose default value is a fixed variant.
class Valued : public Object {
 public:
  explicit Valued(Variant v) : v_(std::move(v)) {}
  // Conversions reach the wrapped variant through this override. A plain Object has no default
  // value, and CStr on one raises 438.
  Variant value() const override { return v_; }

 private:
  Variant v_;
};

// A variant as text for failure messages, whatever its kind.
std::string show(const Variant& v) {
  // CStr raises an error for Null and for arrays, and this function builds trace messages for just
  // such inputs, so the error is caught and the kind's number is shown instead.
  try {
    return CStr(v);
  } catch (const ScriptError&) {
    return "<kind " + std::to_string(static_cast<int>(v.type())) + ">";
  }
}

Variant object(Variant v) { return Variant(std::make_shared<Valued>(std::move(v))); }
Variant array() { return Variant(std::make_shared<VariantArray>(1, 1)); }

struct IntegerCase {
  Variant input;
  int64_t expected;  // the value, when error is 0
  // 0 means the conversion succeeds. Otherwise it is the script error number: 6 overflow, 13 type
  // mismatch, 94 invalid use of Null.
  int error;
};

TEST(ConvertTest, CIntRoundsHalvesToEvenAndOverflowsAtTheEdges) {
  // Rounding comes before the range check. 32767.49 rounds to 32767 and fits, while 32767.5 is a
  // tie that goes to the even 32768 and overflows; -32768.5 ties to the even -32768 and still
  // fits. The text "1e400" is a number too large to hold, so it gives 6, whereas "abc" gives 13.
  const IntegerCase cases[] = {
      {2.5, 2, 0},          {3.5, 4, 0},
      {-2.5, -2, 0},        {-3.5, -4, 0},
      {0.5, 0, 0},          {1.5, 2, 0},
      {2.4999, 2, 0},       {2.5001, 3, 0},
      {"2.5", 2, 0},        {" -7 ", -7, 0},
      {"1e3", 1000, 0},     {true, -1, 0},
      {false, 0, 0},        {Variant(), 0, 0},
      {32767.49, 32767, 0}, {-32768.5, -32768, 0},
      {32767.5, 0, 6},      {-32769, 0, 6},
      {40000, 0, 6},        {"1e400", 0, 6},
      {"abc", 0, 13},       {Variant::null(), 0, 94},
      {array(), 0, 13},     {object("12"), 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.input));
    int16_t got = 0;
    EXPECT_EQ(c.error, errorNumberOf([&] { got = CInt(c.input); }));
    // After an error got still holds its initial 0, so there is no result to compare.
    if (c.error == 0) {
      EXPECT_EQ(c.expected, got);
    }
  }
}

TEST(ConvertTest, CLngRoundsHalvesToEvenAndOverflowsAtTheEdges) {
  // The same rule at 32 bits: 2147483647.4 rounds down and fits, 2147483647.5 ties to 2147483648
  // and overflows. A date converts as its day count, so 39452.75 becomes 39453. Thousands
  // separators are not read, which makes "1,000" a type mismatch.
  const IntegerCase cases[] = {
      {2.5, 2, 0},
      {-3.5, -4, 0},
      {"2147483647", 2147483647, 0},
      {2147483647.4, 2147483647, 0},
      {-2147483648.5, -2147483648LL, 0},
      {2147483647.5, 0, 6},
      {-2147483649.0, 0, 6},
      {Variant(short{-5}), -5, 0},
      {Variant::date(39452.75), 39453, 0},
      {"1,000", 0, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.input));
    int32_t got = 0;
    EXPECT_EQ(c.error, errorNumberOf([&] { got = CLng(c.input); }));
    if (c.error == 0) {
      EXPECT_EQ(c.expected, got);
    }
  }
}

TEST(ConvertTest, ParseNumberReadsOnlyWholeNumberTexts) {
  // Blanks and tabs around the number are skipped, and a digit on one side of the point is enough.
  // An exponent too small for a double gives 0, as with "1e-400"; one too large is refused in the
  // list below.
  const struct {
    const char* text;
    double expected;
  } reads[] = {
      {"0", 0},
      {"42", 42},
      {"-7", -7},
      {"+3", 3},
      {".5", 0.5},
      {"5.", 5},
      {" \t12.25\t ", 12.25},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"-2.5e-1", -0.25},
      {"007", 7},
      {"1e-400", 0},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.text);
    std::optional<double> got = parseNumber(c.text);
    // The value is dereferenced next, so an empty optional must end the test here.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(c.expected, *got);
  }
  // Partly numeric texts are refused as a whole, with no reading of a leading part: "12abc" is not
  // 12. Hexadecimal, "inf" and "nan", which the C library's strtod would accept, are refused too.
  for (const char* text : {"", "  ", ".", "-", "+.", "1,000", "0x10", "1e", "1e+", "abc", "12abc",
                           "inf", "nan", "1.2.3", "- 1", "1 2", "e5", "1e400"}) {
    EXPECT_FALSE(parseNumber(text).has_value()) << '"' << text << '"';
  }
}

TEST(ConvertTest, CStrOfEveryKind) {
  const struct {
    Variant input;
    const char* text;
  } cases[] = {
      {Variant(), ""},
      {Variant(short{-12}), "-12"},
      {Variant(123456), "123456"},
      {2.5, "2.5"},
      {"as is", "as is"},
      {true, "True"},
      {false, "False"},
      {Variant::date(39452), "2008-01-05"},
      {Variant::date(39452.5), "2008-01-05 12:00:00"},
      {object(1.25), "1.25"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, CStr(c.input));
  // Empty converts to an empty text, but Null is an error.
  EXPECT_EQ(94, errorNumberOf([] { CStr(Variant::null()); }));
  EXPECT_EQ(13, errorNumberOf([] { CStr(array()); }));
  // An object variant holding no object gives 91; a real object without a default value gives 438.
  EXPECT_EQ(91, errorNumberOf([] { CStr(Variant(std::shared_ptr<Object>())); }));
  EXPECT_EQ(438, errorNumberOf([] { CStr(Variant(std::make_shared<Object>())); }));
}

TEST(ConvertTest, CDblAndCBool) {
  // True is -1 as a number, not 1.
  EXPECT_EQ(-1, CDbl(true));
  EXPECT_EQ(39452.5, CDbl(Variant::date(39452.5)));
  EXPECT_EQ(3.5, CDbl(object(" 3.5 ")));
  EXPECT_EQ(0, CDbl(Variant()));
  EXPECT_EQ(13, errorNumberOf([] { CDbl("12abc"); }));
  // The text is a well-formed number outside the range of a double, so it is an overflow and not
  // the type mismatch of "12abc".
  EXPECT_EQ(6, errorNumberOf([] { CDbl("-1e309"); }));
  EXPECT_EQ(94, errorNumberOf([] { CDbl(Variant::null()); }));

  // The words true and false are matched without regard to case or outer blanks; other texts are
  // read as numbers, and any nonzero one is true. "-0.5" is therefore true, with no rounding to 0
  // first.
  EXPECT_TRUE(CBool(" TRUE "));
  EXPECT_FALSE(CBool("false"));
  EXPECT_TRUE(CBool("-0.5"));
  EXPECT_FALSE(CBool("0"));
  EXPECT_FALSE(CBool(Variant()));
  EXPECT_TRUE(CBool(Variant(short{2})));
  EXPECT_EQ(13, errorNumberOf([] { CBool("yes"); }));
  EXPECT_EQ(94, errorNumberOf([] { CBool(Variant::null()); }));
}

TEST(ConvertTest, CDateKeepsDatesReadsTextsAndCountsDays) {
  const struct {
    Variant input;
    double days;
    int error;
  } cases[] = {
      {Variant::date(39452.5), 39452.5, 0},
      {39452, 39452, 0},
      {-1.25, -1.25, 0},
      {"2008-01-05 12:00", 39452.5, 0},
      {Variant(), 0, 0},
      {"39452", 0, 13},
      {"05/01/2008", 0, 13},
      {1e10, 0, 6},
      {Variant::null(), 0, 94},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    Variant got;
    EXPECT_EQ(c.error, errorNumberOf([&] { got = CDate(c.input); }));
    // got was never assigned when the conversion failed, so its kind must not be checked.
    if (c.error != 0) continue;
    ASSERT_EQ(VarType::Date, got.type());
    EXPECT_EQ(c.days, got.dateDays());
  }
}

TEST(ConvertTest, IsNumericAndIsDate) {
  const struct {
    Variant input;
    bool numeric;
    bool date;
  } cases[] = {
      {Variant(), true, false},
      {Variant::null(), false, false},
      {Variant(short{1}), true, false},
      {1.5, true, false},
      {true, true, false},
      {" 1e3 ", true, false},
      {"1,000", false, false},
      {"", false, false},
      {Variant::date(1), false, true},
      {"2008-01-05", false, true},
      {"2008-02-30", false, false},
      {object(1), false, false},
      {array(), false, false},
  };
  // The tests look at the variant's own kind and do not unwrap objects: object(1) is not numeric
  // although CInt would convert it. A date is not numeric either, even though CDbl accepts one.
  // Empty counts as a number, the empty text does not.
  for (const auto& c : cases) {
    EXPECT_EQ(c.numeric, IsNumeric(c.input)) << show(c.input);
    EXPECT_EQ(c.date, IsDate(c.input)) << show(c.input);
  }
}

TEST(ConvertTest, IntFloorsKeepingTheKind) {
  const struct {
    Variant input;
    VarType type;
    double value;
  } cases[] = {
      {-2.5, VarType::Double, -3},
      {2.9, VarType::Double, 2},
      {Variant(short{7}), VarType::Integer, 7},
      {Variant(100000), VarType::Long, 100000},
      {" -0.5 ", VarType::Double, -1},
      {Variant(), VarType::Integer, 0},
      {true, VarType::Integer, -1},
      {Variant::date(39452.75), VarType::Date, 39452},
  };
  for (const auto& c : cases) {
    // Flooring goes towards minus infinity, so -2.5 gives -3 and " -0.5 " gives -1. Texts come
    // back as Double, Empty and Boolean as Integer, and a date keeps its kind and loses its time
    // of day.
    Variant got = Int(c.input);
    ASSERT_EQ(c.type, got.type()) << c.value;
    EXPECT_EQ(c.value, CDbl(got));
  }
  // Null passes through here, while CInt, CLng and CDbl raise 94 for it.
  EXPECT_TRUE(Int(Variant::null()).isNull());
  EXPECT_EQ(13, errorNumberOf([] { Int("x"); }));
}

TEST(ConvertTest, CompareTextsByBytesAndMixedKindsAsNumbers) {
  const struct {
    Variant a;
    Variant b;
    int order;
  } cases[] = {
      {"abc", "abd", -1},
      {"b", "abc", 1},
      {"10", "9", -1},  // texts compare as texts
      {"10", 9, 1},     // a text with a number compares as numbers
      {" 9 ", 10.5, -1},
      {"2.50", 2.5, 0},
      {"Z", "a", -1},        // case matters
      {"\xC3\xA9", "z", 1},  // bytes, unsigned: U+00E9 after "z"
      {Variant(), 0, 0},
      {Variant(), -1, 1},
      {Variant(), "", 0},
      {Variant(), "a", -1},
      {Variant(), Variant(), 0},
      {true, -1, 0},
      {false, true, 1},
      {Variant::date(39452), 39452, 0},
      {Variant::date(2), Variant::date(1.5), 1},
      {Variant(short{3}), Variant(70000), -1},
      {object("7"), 7, 0},
  };
  // Empty takes the side of its partner: it acts as 0 against a number and as "" against a text.
  // True is -1, so False is the greater of the two.
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.a) + " vs " + show(c.b));
    EXPECT_EQ(c.order, compare(c.a, c.b));
    // Swapping the operands must flip the sign, and equals must agree with compare, so each row
    // also checks the reverse order and equality.
    EXPECT_EQ(-c.order, compare(c.b, c.a));
    EXPECT_EQ(c.order == 0, equals(c.a, c.b));
  }
  // A text compared with a number has to be a number itself; there is no fallback to comparing
  // both as texts.
  EXPECT_EQ(13, errorNumberOf([] { compare("abc", 1); }));
  EXPECT_EQ(94, errorNumberOf([] { compare(Variant::null(), 1); }));
  EXPECT_EQ(94, errorNumberOf([] { compare("a", Variant::null()); }));
}

TEST(ConvertTest, ErrorsCarryThePlatformDescription) {
  try {
    // 32768 is one past the largest 16-bit value, the smallest whole number that overflows.
    CInt(32768);
    FAIL() << "no overflow";
  } catch (const ScriptError& e) {
    EXPECT_EQ("溢出", e.description());
  }
}

}  // namespace
}  // namespace orvo
