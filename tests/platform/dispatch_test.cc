// Late-bound calls: lookup by name, coercion to declared types, copy back of by-reference
// arguments, and the registry.
#include "platform/dispatch.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace orvo {
namespace {

// An object with one method of every parameter kind: Describe(short, long, text, variant
// by value, variant by reference). It doubles the numbers, appends "!" to the text and sets
// both variants to "changed"; the result is the text it received.
class Probe : public Object {
  using Args = std::vector<Variant>;

 public:
  std::span<const MethodInfo> methods() const override {
    static const std::vector<MethodInfo> table = {
        bindMethod<Probe>("Noop", {}, [](Probe& p, Args& a) { p.seen = a; }),
        bindMethod<Probe>("Describe",
                          {{"a", ParamType::Int16, true},
                           {"b", ParamType::Int32, true},
                           {"c", ParamType::Text, true},
                           {"d", ParamType::Variant, false},
                           {"e", ParamType::Variant, true}},
                          [](Probe& p, Args& a) { return p.describe(a); }),
        bindMethod<Probe>("Fail", {{"e", ParamType::Variant, true}},
                          [](Probe& p, Args& a) {
                            p.seen = a;
                            a[0] = "touched";
                            raise(errc::kDivisionByZero);
                          }),
    };
    return table;
  }
  std::vector<Variant> seen;

 private:
  Variant describe(Args& args) {
    seen = args;
    args[0] = static_cast<short>(args[0].integer() * 2);
    args[1] = args[1].lng() * 2;
    args[2] = args[2].str() + "!";
    args[3] = "changed";
    args[4] = "changed";
    return args[2];
  }
};

TEST(LateBinding, FindsMethodsWithoutRegardToCaseInInterfaceOrder) {
  Probe probe;
  EXPECT_EQ(findMethod(probe, "noop"), 0u);
  EXPECT_EQ(findMethod(probe, "DESCRIBE"), 1u);
  try {
    findMethod(probe, "Missing");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), 438);
    EXPECT_EQ(e.description(), "对象不支持此属性或方法");
  }
}

// The method table itself: a wired entry runs its own code and gives its result, a name
// outside the table is 438 and a wrong count is 450, neither running any code.
TEST(MethodTable, RunsTheWiredCodeAndRefusesUnknownNamesAndWrongCounts) {
  Probe probe;
  probe.seen = {Variant("before")};
  EXPECT_TRUE(callByName(probe, "NOOP", {}).isEmpty()) << "code without a result gives Empty";
  EXPECT_TRUE(probe.seen.empty()) << "Noop's own code records its (no) arguments";

  struct Case {
    std::string_view name;
    size_t argumentCount;
    int32_t number;
  };
  const Case cases[] = {
      {"Missing", 0, 438},  {"", 0, 438},         {"Noop", 1, 450},
      {"Describe", 4, 450}, {"Describe", 6, 450}, {"Fail", 0, 450},
  };
  for (const Case& c : cases) {
    probe.seen = {Variant("untouched")};
    std::vector<Variant> args(c.argumentCount, Variant(1));
    try {
      callByName(probe, c.name, args);
      ADD_FAILURE() << c.name << " with " << c.argumentCount << " arguments ran";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), c.number) << c.name << " with " << c.argumentCount;
    }
    ASSERT_EQ(probe.seen.size(), 1u);
    EXPECT_EQ(probe.seen[0].str(), "untouched") << "no code runs for " << c.name;
  }
}

TEST(MethodTable, BindsVoidAndValueCodeOfTheObjectsOwnClass) {
  struct Counter : Object {
    int calls = 0;
    std::span<const MethodInfo> methods() const override {
      static const std::vector<MethodInfo> table = {
          bindMethod<Counter>("Bump", {}, [](Counter& c, std::vector<Variant>&) { ++c.calls; }),
          bindMethod<Counter>("Calls", {},
                              [](Counter& c, std::vector<Variant>&) { return Variant(c.calls); }),
      };
      return table;
    }
  };
  Counter first, second;
  callByName(first, "bump", {});
  callByName(first, "bump", {});
  callByName(second, "bump", {});
  EXPECT_EQ(callByName(first, "Calls", {}).lng(), 2) << "each call runs on its own object";
  EXPECT_EQ(callByName(second, "Calls", {}).lng(), 1);
}

TEST(LateBinding, CoercesArgumentsAndCopiesByReferenceValuesBack) {
  Probe probe;
  std::vector<Variant> args = {Variant("2.5"), Variant(3.5), Variant(7), Variant("keep"),
                               Variant("old")};
  Variant result = callByName(probe, "describe", args);

  // What the callee received: converted to the declared types, halves to even.
  ASSERT_EQ(probe.seen.size(), 5u);
  EXPECT_EQ(probe.seen[0].type(), VarType::Integer);
  EXPECT_EQ(probe.seen[1].type(), VarType::Long);
  EXPECT_EQ(probe.seen[2].type(), VarType::String);
  EXPECT_EQ(result.str(), "7!");

  // What the caller sees afterwards: typed by-reference values come back in their new type,
  // the by-value variant is untouched, the by-reference variant holds the callee's value.
  EXPECT_EQ(args[0].type(), VarType::Integer);
  EXPECT_EQ(args[0].integer(), 4);
  EXPECT_EQ(args[1].lng(), 8);
  EXPECT_EQ(args[2].str(), "7!");
  EXPECT_EQ(args[3].str(), "keep");
  EXPECT_EQ(args[4].str(), "changed");
}

TEST(LateBinding, ConversionAndArgumentCountFailures) {
  struct Case {
    std::vector<Variant> args;
    int32_t number;
  };
  const Case cases[] = {
      {{Variant("abc"), Variant(1), Variant(""), Variant(), Variant()}, 13},
      {{Variant(40000), Variant(1), Variant(""), Variant(), Variant()}, 6},
      {{Variant::null(), Variant(1), Variant(""), Variant(), Variant()}, 94},
      {{Variant(1), Variant(1)}, 450},
  };
  for (const auto& c : cases) {
    Probe probe;
    std::vector<Variant> args = c.args;
    try {
      callByName(probe, "Describe", args);
      ADD_FAILURE() << "expected error " << c.number;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
    EXPECT_TRUE(probe.seen.empty()) << "the method must not run when its arguments fail";
  }
}

TEST(LateBinding, ByReferenceVariantSurvivesAFailingCall) {
  Probe probe;
  std::vector<Variant> args = {Variant("mine")};
  EXPECT_THROW(callByName(probe, "Fail", args), ScriptError);
  EXPECT_EQ(args[0].str(), "touched");
}

TEST(Registry, CreatesByIdentifierWithoutRegardToCase) {
  Registry registry;
  int made = 0;
  registry.add("Orvo_Test.Probe", [&] {
    ++made;
    return std::make_shared<Probe>();
  });
  EXPECT_NE(registry.create("orvo_test.PROBE"), nullptr);
  EXPECT_EQ(made, 1);
  try {
    registry.create("Nobody.Home");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.description(), "无效的类字符串");
  }
}

}  // namespace
}  // namespace orvo
