// Error numbers and the platform's Simplified Chinese descriptions of them.
#include "platform/error.h"

#include <utility>

namespace orvo {

ScriptError::ScriptError(int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

std::string platformDescription(int32_t number) {
  switch (number) {
    case errc::kOverflow: return "溢出";
    case errc::kSubscriptOutOfRange: return "下标越界";
    case errc::kDivisionByZero: return "除数为零";
    case errc::kTypeMismatch: return "类型不匹配";
    case errc::kInvalidUseOfNull: return "无效使用 Null";
    case errc::kObjectNotSet: return "对象变量或 With 块变量未设置";
    case errc::kNoSuchMethod: return "对象不支持此属性或方法";
    case errc::kWrongArgumentCount: return "错误的参数号或无效的属性赋值";
    case errc::kInvalidClassString: return "无效的类字符串";
    case errc::kProviderNotFound: return "未找到提供程序。该程序可能未正确安装。";
    case errc::kConnectionClosed:
      return "连接不能用于执行此操作。在此上下文中它可能已被关闭或无效。";
    case errc::kObjectClosed: return "对象关闭时，不允许操作。";
    case errc::kNoCurrentRecord: return "BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所需的操作要求一个当前的记录。";
    case errc::kItemNotFound: return "在对应所需名称或序数的集合中，未找到项目。";
    case errc::kNotUpdatable: return "对象或提供者不能执行所需的操作。";
    default: return "";
  }
}

void raise(int32_t number) { throw ScriptError(number, platformDescription(number)); }

void raise(int32_t number, std::string description) {
  throw ScriptError(number, std::move(description));
}

}  // namespace orvo
