// The platform's own errors carry their number and the runtime's Chinese description.
#include "platform/error.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(PlatformErrors, CarryTheRuntimeDescriptions) {
  const struct {
    int32_t number;
    const char* description;
  } cases[] = {
      {13, "类型不匹配"},
      {9, "下标越界"},
      {11, "除数为零"},
      {6, "溢出"},
      {94, "无效使用 Null"},
      {91, "对象变量或 With 块变量未设置"},
      {438, "对象不支持此属性或方法"},
  };
  for (const auto& c : cases) {
    try {
      raise(c.number);
      ADD_FAILURE() << c.number;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.description(), c.description);
      EXPECT_STREQ(e.what(), c.description);
    }
  }
  EXPECT_EQ(platformDescription(12345), "");
}

}  // namespace
}  // namespace orvo
