// Server-side visitor sessions. A session is named by 128 random bits from the system (32 hex
// digits) carried in a cookie; it lives until it has been idle for the timeout. Pages of one
// session run one at a time, pages of different sessions in parallel.
//
// States of a session: leased (a page of it runs or waits for its turn), idle (no page; the
// idle time counts from the end of its last page) and expired (idle for the timeout or
// longer). A leased session never expires; an expired one is dropped with its values and its
// id is never given out again. A new session whose lease is discarded is dropped when its
// page ends. The store keeps at most `maxSessions`: when a new one would exceed it, the idle
// session used least recently is dropped first (leased ones are never dropped, so the count
// may exceed the cap by the number of pages running).
//
// Thread safety: every member of SessionStore may be called from any thread; a Lease belongs
// to the thread that acquired it, and the session it holds is that page's alone until the
// lease ends.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/page_objects.h"
#include "platform/thread_annotations.h"

namespace orvo {

inline constexpr std::string_view kSessionCookieName = "ORVOSESSID";

// A session's values, which also remember which keys were ever set in them. Safe to share
// between threads.
class HostSession : public Session {
 public:
  Variant get(std::string_view key) const override { return values_.get(key); }
  void set(std::string_view key, Variant value) override;
  void renewId() override { renewRequested_ = true; }

  // True when every key ever set is one of `keys` (compared without regard to case); true
  // for a session that was never written.
  bool setOnly(std::span<const std::string> keys) const;
  // True once when a page asked for a new id since the last call.
  bool takeRenewRequest() { return renewRequested_.exchange(false); }

 private:
  std::atomic<bool> renewRequested_ = false;
  SharedValueStore values_;
  mutable Mutex mutex_;
  std::set<std::string> written_ GUARDED_BY(mutex_);  // lower-cased
};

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
    const std::shared_ptr<HostSession>& session() const;
    // The session is dropped when this lease ends, unless another page of it runs then.
    void discard() { discard_ = true; }
    // True for a new session of acquireUnlisted() that admit() or renew() has not yet put
    // into the store: its id is "" and no other request can reach it.
    bool unlisted() const { return unlisted_; }

   private:
    friend class SessionStore;
    Lease(SessionStore& store, std::string id, std::shared_ptr<Entry> entry, bool isNew);

    SessionStore* store_;
    std::string id_;
    std::shared_ptr<Entry> entry_;
    bool isNew_;
    bool unlisted_ = false;
    bool discard_ = false;
    std::unique_lock<std::mutex> turn_;
  };

  explicit SessionStore(std::chrono::seconds idleTimeout, NowFunction now = Clock::now,
                        size_t maxSessions = 100000);
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // The live session named `id` (a cookie value, possibly empty or forged), else a new session
  // with a fresh id. Blocks until no other page of that session runs.
  Lease acquire(std::string_view id);
  // Like acquire(), except that a new session stays out of the store, without an id, until
  // admit() or renew() puts it in: a visitor whose page leaves nothing worth keeping costs
  // no id from the random source and no change to the table. Its values go with the lease.
  Lease acquireUnlisted(std::string_view id);
  // Puts the unlisted session of `lease` into the store under a fresh id (dropping the least
  // recently used idle session when the store is full) and returns the id; for a listed
  // session it only returns its id. Throws std::runtime_error when the system gives no
  // random bytes.
  std::string admit(Lease& lease);

  // True when `id` names a live session (one acquire() would lease rather than make anew).
  // It may expire or be made right after; callers use it only to choose a path that gives
  // the same answer either way.
  bool holds(std::string_view id) const;

  // Moves the leased session to a new id, with its values; the old id names no session any
  // more (a later request with it gets a new, empty session). An unlisted session is put
  // into the store under the new id. Returns the new id.
  std::string renew(Lease& lease);

  // Sessions held, expired ones not yet dropped included.
  size_t size() const;

  // The pages that run or wait for their turn on the session `id` (0 when none holds it).
  // A count only: it may change right after.
  int pagesOf(std::string_view id) const;

 private:
  using Entries = std::map<std::string, std::shared_ptr<Entry>, std::less<>>;

  // The live entry named `id`, its recency refreshed, else null (an expired one is dropped).
  std::shared_ptr<Entry> findLive(std::string_view id, Clock::time_point now) REQUIRES(mutex_);
  // A fresh id no entry has.
  std::string freshId() const REQUIRES(mutex_);
  // Puts `entry` into the table under `id` as the most recently used.
  void insert(const std::string& id, const std::shared_ptr<Entry>& entry, Clock::time_point now)
      REQUIRES(mutex_);
  bool expired(const Entry& entry, Clock::time_point now) const REQUIRES(mutex_);
  void dropExpired(Clock::time_point now) REQUIRES(mutex_);
  void dropLeastRecentlyUsed() REQUIRES(mutex_);
  void erase(Entries::iterator it) REQUIRES(mutex_);
  void release(const std::string& id, Entry& entry, bool discard) EXCLUDES(mutex_);

  const std::chrono::seconds idleTimeout_;
  const NowFunction now_;
  const size_t maxSessions_;
  // Guards the table and the fields of every entry but its turn.
  mutable Mutex mutex_;
  Entries entries_ GUARDED_BY(mutex_);
  // Ids from the least to the most recently used; each entry knows its place.
  std::list<std::string> recency_ GUARDED_BY(mutex_);
  Clock::time_point lastSweep_ GUARDED_BY(mutex_);
};

// 128 bits from the system's random source as 32 lower-case hex digits. Throws
// std::runtime_error when the system gives no random bytes.
std::string newSessionId();

// The value of cookie `name` in a Cookie header ("a=1; b=2"), "" when absent.
std::string cookieValue(std::string_view cookieHeader, std::string_view name);

// The Set-Cookie value for session `id`: a browser-session cookie for the whole site that
// scripts cannot read and that no request started by another site's page carries, a followed
// link included (SameSite=Strict); `secure` (the client uses HTTPS) keeps browsers from
// sending it over plain HTTP.
std::string sessionCookie(std::string_view id, bool secure = false);

}  // namespace orvo
