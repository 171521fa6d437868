// Error numbers and the platform's Simplified Chinese descriptions of them.
#include "platform/error.h"

#include <string_view>
#include <utility>

namespace orvo {

// Builds and throws the platform's errors. A raise with only a number looks its text up in the
// table below, while the other carries the caller's text unchanged; both end in a ScriptError. The
// base class is initialised first and copies the description, so moving it into the member
// afterwards is sound.
ScriptError::ScriptError(int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

namespace {

struct Description {
  int32_t number;
  std::string_view text;
};

// Searched from the top, so order is free, but for a repeated number the first entry would win.
constexpr Description kDescriptions[] = {
    {errc::kOverflow, "溢出"},
    {errc::kOutOfMemory, "内存不足"},
    {errc::kSubscriptOutOfRange, "下标越界"},
    {errc::kDivisionByZero, "除数为零"},
    {errc::kTypeMismatch, "类型不匹配"},
    {errc::kInvalidUseOfNull, "无效使用 Null"},
    {errc::kObjectNotSet, "对象变量或 With 块变量未设置"},
    {errc::kNoSuchMethod, "对象不支持此属性或方法"},
    {errc::kWrongArgumentCount, "错误的参数号或无效的属性赋值"},
    {errc::kInvalidClassString, "无效的类字符串"},
    {errc::kProviderNotFound, "未找到提供程序。该程序可能未正确安装。"},
    {errc::kConnectionClosed, "连接不能用于执行此操作。在此上下文中它可能已被关闭或无效。"},
    {errc::kObjectClosed, "对象关闭时，不允许操作。"},
    {errc::kNoCurrentRecord,
     "BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所需的操作要求一个当前的记录。"},
    {errc::kItemNotFound, "在对应所需名称或序数的集合中，未找到项目。"},
    {errc::kNotUpdatable, "对象或提供者不能执行所需的操作。"},
};

}  // namespace

std::string platformDescription(int32_t number) {
  for (const auto& d : kDescriptions) {
    if (d.number == number) return std::string(d.text);
  }
  // Engine errors have no entry, so kEngine raised without a description would carry an empty
  // text.
  return "";
}

void raise(int32_t number) { throw ScriptError(number, platformDescription(number)); }

void raise(int32_t number, std::string description) {
  throw ScriptError(number, std::move(description));
}

}  // namespace orvo
