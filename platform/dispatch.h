// Late binding: objects that expose methods by name, calls by name with the coercion of
// arguments to the declared parameter types, and the registry of programmatic identifiers.
// Calls by name are for what reaches an object by name from outside: a page, the host's page
// hooks, an object created through the host's server (the console's credit line). Code of the
// component calls its own members directly.
//
// Thread safety: method tables are built once and only read; calls on one object must not
// overlap (a page and its objects belong to one worker at a time). A Registry is filled
// before it is shared, after which create() and contains() may run on several threads.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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

class Object;

// The code a method name is bound to. It receives the object and exactly one value per
// parameter, already converted to the parameter's type; it may change the values, and for
// by-reference parameters the caller sees the change. What it returns is the call's result.
using MethodCall = std::function<Variant(Object& self, std::vector<Variant>& args)>;

// One entry of a method table: a name, its parameters and the code it calls.
struct MethodInfo {
  std::string_view name;
  std::vector<ParamInfo> params;
  MethodCall call;
};

// An entry of the method table of class T: `code(T&, std::vector<Variant>&)` returns a Variant
// or nothing (the call then gives Empty). The entry must only be called on a T (callByName
// calls an object's entries on that same object).
template <class T, class Code>
MethodInfo bindMethod(std::string_view name, std::vector<ParamInfo> params, Code code) {
  return {name, std::move(params), [code](Object& self, std::vector<Variant>& args) -> Variant {
            T& target = static_cast<T&>(self);
            if constexpr (std::is_void_v<std::invoke_result_t<Code&, T&, std::vector<Variant>&>>) {
              code(target, args);
              return {};
            } else {
              return code(target, args);
            }
          }};
}

// Base of everything a Variant can hold as an object. An object that can be called by name
// lists its methods in interface order; every entry is wired to its code, and a name that is
// not in the table answers 438.
class Object {
 public:
  virtual ~Object() = default;

  // The method table. It lives as long as the object and does not change.
  virtual std::span<const MethodInfo> methods() const { return {}; }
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
