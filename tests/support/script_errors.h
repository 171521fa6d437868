// Test helpers for calls that fail with a ScriptError: the error itself, or its number.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/error.h"

namespace orvo::testing {

// The ScriptError `call` raised, nullopt when it raised none. Other exceptions pass through.
inline std::optional<ScriptError> raisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const ScriptError& e) {
    return e;
  }
  return std::nullopt;
}

// The ScriptError `call` raised; fails the test when it raised none.
inline ScriptError errorOf(const std::function<void()>& call) {
  std::optional<ScriptError> error = raisedBy(call);
  if (error) return *error;
  ADD_FAILURE() << "no error raised";
  return ScriptError(0, "");
}

// The number of the ScriptError `call` raised, 0 when it succeeded.
inline int32_t errorNumberOf(const std::function<void()>& call) {
  std::optional<ScriptError> error = raisedBy(call);
  return error ? error->number() : 0;
}

}  // namespace orvo::testing
