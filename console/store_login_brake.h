// The console's login brake across the hosts of a fleet, for a store on a database server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/login_throttle.h"

namespace orvo {

// The brake of the logins of a store on a database server, in its table orvo_login_failures
// (one row per failure: the client's brake key and the time in milliseconds since 1970, from
// the host's clock, which the hosts of a fleet keep in step). An address may try while it has
// had fewer than five failures within the last ten minutes; from the fifth on it waits after
// its last failure 1 s, doubling with every further failure within the window, up to
// 15 minutes. A success clears the address. The client's key reaches the server only as a
// bound parameter (a text that is no address and longer than the table's 64 characters is
// counted under its hash); failures older than the window are removed as new ones come. While
// the server cannot be reached, the host's own LoginThrottle brakes instead.
//
// Thread safety: every member may be called from several threads at once; each call runs on a
// session of its own (pooled connections of the store's string).
class StoreLoginBrake : public LoginBrake {
 public:
  using WallClock = std::chrono::system_clock;

  // `now` gives the time (tests pass their own clock).
  explicit StoreLoginBrake(std::string connectionString,
                           std::function<WallClock::time_point()> now = WallClock::now);

  bool mayTry(const std::string& address) override;
  Clock::duration failed(const std::string& address) override;
  void succeeded(const std::string& address) override;

 private:
  // The failure times of `key` within the window, in milliseconds since 1970.
  std::vector<int64_t> failuresOf(const std::string& key, int64_t now);
  int64_t nowMs() const;

  const std::string connectionString_;
  const std::function<WallClock::time_point()> now_;
  LoginThrottle fallback_;
};

// The brake for logins on an installation whose store is `storeConnection`: the process's
// LoginThrottle for the local file, one StoreLoginBrake per server store otherwise.
LoginBrake& loginBrakeFor(const std::string& storeConnection);

}  // namespace orvo
