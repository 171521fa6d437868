// The brake on password guessing at the console login, per client address: after five failed
// login posts within ten minutes, the address waits before its next post is checked (1 s,
// doubling with every further failure up to 15 minutes, until the address has been quiet for
// ten minutes after its last wait); a post during the wait is refused like a wrong password
// without being checked. A successful login clears the address.
//
// An IPv6 client is braked by its /64, the network a single site is given: a guesser that
// takes a new address of it for every post still counts as one client. IPv4 clients, and
// IPv4 clients seen as IPv4-mapped IPv6 addresses, are braked by their whole address.
//
// LoginThrottle keeps the count in the process. When the store is on a database server,
// StoreLoginBrake (store_login_brake.h) keeps it in a small table there, so that every host of a
// fleet counts the same failures and N hosts give a guesser no more tries than one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo {

// What the console's login asks of a brake. `address` is the client's address as text;
// addresses of one IPv6 /64 share one count (see brakeKey). Every member is safe to call from
// several threads at once.
class LoginBrake {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~LoginBrake() = default;
  // True when a login post from `address` may be checked now.
  virtual bool mayTry(const std::string& address) = 0;
  // Records a failed check; returns the wait that starts now (zero while the address has had
  // fewer than five failures within ten minutes).
  virtual Clock::duration failed(const std::string& address) = 0;
  // Records a successful login: the address starts afresh.
  virtual void succeeded(const std::string& address) = 0;
};

class LoginThrottle : public LoginBrake {
 public:
  // Failures within the window after which the address waits.
  static constexpr size_t kFailuresBeforeWait = 5;
  static constexpr std::chrono::minutes kWindow{10};
  static constexpr std::chrono::seconds kFirstWait{1};
  static constexpr std::chrono::minutes kLongestWait{15};
  // Addresses remembered at most; beyond it the one seen longest ago is forgotten.
  static constexpr size_t kMaxAddresses = 10000;

  // `now` gives the time (tests pass their own clock).
  explicit LoginThrottle(std::function<Clock::time_point()> now = Clock::now);

  bool mayTry(const std::string& address) override;
  Clock::duration failed(const std::string& address) override;
  void succeeded(const std::string& address) override;

  // The throttle of the process's console logins. Every member is safe to call from several
  // threads at once.
  static LoginThrottle& shared();

 private:
  struct Entry {
    std::deque<Clock::time_point> failures;  // within the window
    Clock::time_point blockedUntil{};
    Clock::duration nextWait = kFirstWait;
    Clock::time_point lastSeen{};
  };
  Entry& entryOf(const std::string& address, Clock::time_point now);

  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

// What the brake counts `address` under: an IPv6 address gives its /64 as
// "2001:db8:1:2::/64" (a zone, "fe80::1%eth0", is left out), an IPv4 address or an
// IPv4-mapped IPv6 address ("::ffff:192.0.2.7") the IPv4 address in dotted form, and a text
// that is no address itself.
std::string brakeKey(std::string_view address);

// True for an address of this machine (127.0.0.0/8, ::1, ::ffff:127.x), whose logins are not
// throttled: local tools and tests talk from there, and a proxy in front of the server gives
// the client's address instead.
bool isLoopbackAddress(std::string_view address);

}  // namespace orvo
