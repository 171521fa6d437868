// Calls by name: method lookup without regard to case, argument coercion to the declared
// parameter types and the copy back of by-reference arguments.
#include "platform/dispatch.h"

#include "platform/convert.h"
#include "platform/error.h"
#include "platform/text.h"

namespace orvo {

Variant Object::value() const { raise(errc::kNoSuchMethod); }

size_t findMethod(const Object& object, std::string_view name) {
  auto methods = object.methods();
  for (size_t i = 0; i < methods.size(); ++i) {
    if (equalsNoCase(methods[i].name, name)) return i;
  }
  raise(errc::kNoSuchMethod);
}

namespace {

Variant coerce(const Variant& arg, ParamType type) {
  switch (type) {
    case ParamType::Int16:
      return Variant(static_cast<short>(CInt(arg)));
    case ParamType::Int32:
      return Variant(static_cast<int>(CLng(arg)));
    case ParamType::Text:
      return Variant(CStr(arg));
    case ParamType::Variant:
      break;
  }
  return arg;
}

// Hands a by-reference argument back to the caller's variable.
void restore(const ParamInfo& param, Variant& callerVar, Variant& calleeValue) {
  if (param.byRef) callerVar = std::move(calleeValue);
}

}  // namespace

Variant callByName(Object& object, std::string_view name, std::vector<Variant>& args) {
  size_t index = findMethod(object, name);
  const MethodInfo& method = object.methods()[index];
  if (args.size() != method.params.size()) raise(errc::kWrongArgumentCount);

  // A by-reference Variant parameter is the caller's own variable: it is moved in and moved
  // back, also when the call fails. A typed parameter receives a converted copy, which is
  // copied back when it is by reference.
  std::vector<Variant> work;
  work.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const ParamInfo& p = method.params[i];
    if (p.type == ParamType::Variant && p.byRef) {
      work.push_back(std::move(args[i]));
    } else {
      try {
        work.push_back(coerce(args[i], p.type));
      } catch (...) {
        for (size_t k = 0; k < i; ++k) restore(method.params[k], args[k], work[k]);
        throw;
      }
    }
  }
  auto restoreAll = [&] {
    for (size_t i = 0; i < args.size(); ++i) restore(method.params[i], args[i], work[i]);
  };
  Variant result;
  try {
    result = method.call(object, work);
  } catch (...) {
    restoreAll();
    throw;
  }
  restoreAll();
  return result;
}

Variant callByName(Object& object, std::string_view name, std::vector<Variant>&& args) {
  return callByName(object, name, args);
}

void Registry::add(std::string progId, Factory factory) {
  entries_.emplace_back(std::move(progId), std::move(factory));
}

bool Registry::contains(std::string_view progId) const {
  for (const auto& [id, factory] : entries_) {
    if (equalsNoCase(id, progId)) return true;
  }
  return false;
}

std::shared_ptr<Object> Registry::create(std::string_view progId) const {
  for (const auto& [id, factory] : entries_) {
    if (equalsNoCase(id, progId)) return factory();
  }
  raise(errc::kInvalidClassString);
}

}  // namespace orvo
