// Server-side visitor sessions. A session is named by 128 random bits from the system (32 hex
// digits) carried in a cookie; it lives until it has been idle for the timeout. Pages of one
// session run one at a time, pages of different sessions in parallel.
//
// States of a session: leased (a page of it runs or waits for its turn), idle (no page; the
// idle time counts from the end of its last page) and expired (idle for the timeout or
// longer). A leased session never expires; an expired one is dropped with its values and its
// id is never given out again.
//
// Thread safety: every member of SessionStore may be called from any thread; a Lease belongs
// to the thread that acquired it, and the session it holds is that page's alone until the
// lease ends.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/page_objects.h"

namespace orvo {

inline constexpr std::string_view kSessionCookieName = "ORVOSESSID";

class SessionStore {
 public:
  using Clock = std::chrono::steady_clock;
  using NowFunction = std::function<Clock::time_point()>;

 private:
  struct Entry;

 public:
  // One page's hold on a session: the session's page turn, kept until the lease is destroyed.
  // The store must outlive its leases.
  class Lease {
   public:
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();

    const std::string& id() const { return id_; }
    // True when the visitor had no live session and this one was made for it.
    bool isNew() const { return isNew_; }
    const std::shared_ptr<MemSession>& session() const;

   private:
    friend class SessionStore;
    Lease(SessionStore& store, std::string id, std::shared_ptr<Entry> entry, bool isNew);

    SessionStore* store_;
    std::string id_;
    std::shared_ptr<Entry> entry_;
    bool isNew_;
    std::unique_lock<std::mutex> turn_;
  };

  explicit SessionStore(std::chrono::seconds idleTimeout, NowFunction now = Clock::now);
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // The live session named `id` (a cookie value, possibly empty or forged), else a new session
  // with a fresh id. Blocks until no other page of that session runs.
  Lease acquire(std::string_view id);

  // Sessions held, expired ones not yet dropped included.
  size_t size() const;

 private:
  bool expired(const Entry& entry, Clock::time_point now) const;
  void dropExpired(Clock::time_point now);
  void release(Entry& entry);

  const std::chrono::seconds idleTimeout_;
  const NowFunction now_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Entry>, std::less<>> entries_;
  Clock::time_point lastSweep_;
};

// 128 bits from the system's random source as 32 lower-case hex digits. Throws
// std::runtime_error when the system gives no random bytes.
std::string newSessionId();

// The value of cookie `name` in a Cookie header ("a=1; b=2"), "" when absent.
std::string cookieValue(std::string_view cookieHeader, std::string_view name);

// The Set-Cookie value for session `id`: a browser-session cookie for the whole site that
// scripts cannot read and other sites' forms do not carry.
std::string sessionCookie(std::string_view id);

}  // namespace orvo
