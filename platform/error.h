// Runtime errors of the scripting platform: a number and a description. Every failure that a
// page script would see travels as a ScriptError; the one place that handles it (the chart
// driver, the workbench, or the host) reads number() and description().
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orvo {

// Numbers of the platform's own errors.
namespace errc {
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;  // also: a page's output beyond its limit
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kDivisionByZero = 11;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kInvalidUseOfNull = 94;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kNoSuchMethod = 438;
inline constexpr int32_t kWrongArgumentCount = 450;
// Server.CreateObject with an identifier nobody registered (CO_E_CLASSSTRING).
inline constexpr int32_t kInvalidClassString = -2147221005;
// Errors of the data-access layer itself (not of an engine).
inline constexpr int32_t kProviderNotFound = 3706;
inline constexpr int32_t kConnectionClosed = 3709;
inline constexpr int32_t kObjectClosed = 3704;
inline constexpr int32_t kNoCurrentRecord = 3021;
inline constexpr int32_t kItemNotFound = 3265;
inline constexpr int32_t kNotUpdatable = 3251;
// An error reported by a database engine; the description is the engine's message.
inline constexpr int32_t kEngine = -2147467259;
}  // namespace errc

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int32_t number, std::string description);

  int32_t number() const { return number_; }
  const std::string& description() const { return description_; }

 private:
  int32_t number_;
  std::string description_;
};

// The platform's own description of one of its error numbers ("" for an unknown number).
std::string platformDescription(int32_t number);

// Throws the platform error `number` with its own description.
[[noreturn]] void raise(int32_t number);

// Throws an error with a description of the caller's (an engine's or the data layer's).
[[noreturn]] void raise(int32_t number, std::string description);

}  // namespace orvo
