// The login throttle's bookkeeping: failure times per client (an address, or an IPv6 /64)
// within the window, the wait that the next failure beyond the free ones starts, and a
// bounded table of clients.
#include "console/login_throttle.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace orvo {

LoginThrottle::LoginThrottle(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

LoginThrottle::Entry& LoginThrottle::entryOf(const std::string& address, Clock::time_point now) {
  if (!entries_.contains(address) && entries_.size() >= kMaxAddresses) {
    auto oldest = std::min_element(
        entries_.begin(), entries_.end(),
        [](const auto& a, const auto& b) { return a.second.lastSeen < b.second.lastSeen; });
    entries_.erase(oldest);
  }
  Entry& entry = entries_[address];
  entry.lastSeen = now;
  while (!entry.failures.empty() && now - entry.failures.front() > kWindow) {
    entry.failures.pop_front();
  }
  return entry;
}

bool LoginThrottle::mayTry(const std::string& address) {
  const std::string key = brakeKey(address);
  std::lock_guard lock(mutex_);
  auto found = entries_.find(key);
  return found == entries_.end() || now_() >= found->second.blockedUntil;
}

LoginThrottle::Clock::duration LoginThrottle::failed(const std::string& address) {
  std::lock_guard lock(mutex_);
  const Clock::time_point now = now_();
  Entry& entry = entryOf(brakeKey(address), now);
  entry.failures.push_back(now);
  // An address that has waited keeps doubling its wait until it stays quiet for a window
  // after its last wait; otherwise the failures within the window decide.
  const bool hasWaited = entry.blockedUntil != Clock::time_point{};
  const bool stillSuspect = hasWaited && now - entry.blockedUntil <= kWindow;
  if (!stillSuspect) {
    if (entry.failures.size() < kFailuresBeforeWait) return Clock::duration::zero();
    entry.nextWait = kFirstWait;
  }
  const Clock::duration wait = entry.nextWait;
  entry.blockedUntil = now + wait;
  entry.nextWait = std::min<Clock::duration>(wait * 2, kLongestWait);
  return wait;
}

void LoginThrottle::succeeded(const std::string& address) {
  const std::string key = brakeKey(address);
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

LoginThrottle& LoginThrottle::shared() {
  static LoginThrottle throttle;
  return throttle;
}

std::string brakeKey(std::string_view address) {
  const std::string text(address.substr(0, address.find('%')));
  std::array<unsigned char, 16> bytes{};
  if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return std::string(address);
  char out[INET6_ADDRSTRLEN];
  constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(bytes.data(), kMappedPrefix, sizeof kMappedPrefix) == 0) {
    return ::inet_ntop(AF_INET, bytes.data() + 12, out, sizeof out);
  }
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return std::string(::inet_ntop(AF_INET6, bytes.data(), out, sizeof out)) + "/64";
}

bool isLoopbackAddress(std::string_view address) {
  if (address.starts_with("::ffff:")) address.remove_prefix(7);
  return address == "::1" || address.starts_with("127.");
}

}  // namespace orvo
