// Late binding: objects that expose methods by name, calls by name with the coercion of
// arguments to the declared parameter types, and the registry of programmatic identifiers.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace orvo {

// The declared type of a parameter. A typed parameter receives its argument converted with
// CInt, CLng or CStr; a Variant parameter receives it as it is.
enum class ParamType { Variant, Int16, Int32, Text };

struct ParamInfo {
  std::string_view name;
  ParamType type = ParamType::Variant;
  bool byRef = true;
};

struct MethodInfo {
  std::string_view name;
  std::vector<ParamInfo> params;
};

// Base of everything a Variant can hold as an object. An object that can be called by name
// lists its methods in interface order and runs one by its index; `args` then holds exactly
// one value per parameter, already converted to the parameter's type. The callee may change
// the values; for by-reference parameters the caller sees the change.
class Object {
 public:
  virtual ~Object() = default;

  virtual std::span<const MethodInfo> methods() const { return {}; }
  virtual Variant invoke(size_t method, std::vector<Variant>& args);
  // The default value (what Response.Write or CStr of the object gives). Fails with 438
  // unless the object has one.
  virtual Variant value() const;
};

// Index of the method `name` (without regard to case); fails with 438 when there is none.
size_t findMethod(const Object& object, std::string_view name);

// Calls `name` on `object` with the caller's variables `args`, in parameter order. Each
// argument is converted to its parameter's type (a conversion failure is the call's error);
// after the call every by-reference argument holds the value the callee left in it. Too few
// or too many arguments fail with 450.
Variant callByName(Object& object, std::string_view name, std::vector<Variant>& args);
// The same with values that the caller does not need back.
Variant callByName(Object& object, std::string_view name, std::vector<Variant>&& args);

// Maps programmatic identifiers (without regard to case) to factories.
class Registry {
 public:
  using Factory = std::function<std::shared_ptr<Object>()>;

  void add(std::string progId, Factory factory);
  // A new object; fails with "无效的类字符串" for an identifier nobody registered.
  std::shared_ptr<Object> create(std::string_view progId) const;
  bool contains(std::string_view progId) const;

 private:
  std::vector<std::pair<std::string, Factory>> entries_;
};

}  // namespace orvo
