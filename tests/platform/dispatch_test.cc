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
 public:
  std::span<const MethodInfo> methods() const override {
    static const std::vector<MethodInfo> table = {
        {"Noop", {}},
        {"Describe",
         {{"a", ParamType::Int16, true},
          {"b", ParamType::Int32, true},
          {"c", ParamType::Text, true},
          {"d", ParamType::Variant, false},
          {"e", ParamType::Variant, true}}},
        {"Fail", {{"e", ParamType::Variant, true}}},
    };
    return table;
  }
  Variant invoke(size_t method, std::vector<Variant>& args) override {
    seen = args;
    if (method == 2) {
      args[0] = "touched";
      raise(errc::kDivisionByZero);
    }
    if (method != 1) return {};
    args[0] = static_cast<short>(args[0].integer() * 2);
    args[1] = args[1].lng() * 2;
    args[2] = args[2].str() + "!";
    args[3] = "changed";
    args[4] = "changed";
    return args[2];
  }
  std::vector<Variant> seen;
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
