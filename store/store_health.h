// The health of an installation's chart store, as a balancer asks for it: whether the store
// answers a trivial statement within a bound.
//
// Thread safety: may be called from several threads at once.
#pragma once

#include <chrono>
#include <string>

namespace orvo {

// How long a check waits for the store.
inline constexpr std::chrono::milliseconds kStoreCheckTime{1000};

// "" when the store of `connectionString` answers "SELECT 1" within `limit`, else why not (the
// engine's message, or that it did not answer in time). A check that runs out of time goes on
// in the background until the engine gives up; while a few such checks are still waiting, a
// new one fails at once instead of starting another.
std::string checkStore(const std::string& connectionString,
                       std::chrono::milliseconds limit = kStoreCheckTime);

}  // namespace orvo
