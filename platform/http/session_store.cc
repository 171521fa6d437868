// The session table, session ids from the system's random source and the session cookie.
#include "platform/http/session_store.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>

#include "platform/text.h"

namespace orvo {

// Keeps visitors' values in memory between requests, lets one page at a time use them, and handles
// the cookie that names them. acquire() and acquireUnlisted() look an id up in entries_, count the
// page in leases under mutex_ and then wait for the entry's turn in the Lease constructor. The
// Lease destructor goes back through release(), which starts the idle time and carries out a
// discard. entries_ finds an entry by id and recency_ orders the ids for eviction, so an insertion
// or removal must touch both.
void HostSession::set(std::string_view key, Variant value) {
  {
    // The lock covers written_ only and ends before values_ is called. The key is recorded before
    // its value is stored, so setOnly() cannot miss a key whose value is already there.
    MutexLock lock(mutex_);
    written_.insert(lowerText(key));
  }
  values_.set(key, std::move(value));
}

bool HostSession::setOnly(std::span<const std::string> keys) const {
  MutexLock lock(mutex_);
  return std::all_of(written_.begin(), written_.end(), [&](const std::string& written) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& key) { return equalsNoCase(key, written); });
  });
}

// Fields other than `turn` are guarded by the store's mutex_ (the analysis cannot name
// another object's mutex here, so this is said in words).
struct SessionStore::Entry {
  std::shared_ptr<HostSession> values = std::make_shared<HostSession>();
  std::mutex turn;  // held by the page of this session that runs
  Clock::time_point lastUsed;
  int leases = 0;                          // pages that run or wait
  std::list<std::string>::iterator place;  // in recency_
};

SessionStore::Lease::Lease(SessionStore& store, std::string id, std::shared_ptr<Entry> entry,
                           bool isNew)
    : store_(&store), id_(std::move(id)), entry_(std::move(entry)), isNew_(isNew) {
  // Blocks while another page holds the turn. mutex_ must not be held here: the page that has the
  // turn needs mutex_ in release() before it unlocks, so the two would wait for each other
  // forever.
  turn_ = std::unique_lock(entry_->turn);
}

// The lease is counted off before the turn passes on: a page waiting for the turn could
// otherwise run and end in between, and a discard would then see no other page and drop the
// session that page has just used.
SessionStore::Lease::~Lease() {
  if (!entry_) return;  // moved from
  if (!unlisted_) store_->release(id_, *entry_, discard_);
  turn_.unlock();
}

const std::shared_ptr<HostSession>& SessionStore::Lease::session() const { return entry_->values; }

SessionStore::SessionStore(std::chrono::seconds idleTimeout, NowFunction now, size_t maxSessions)
    : idleTimeout_(idleTimeout),
      now_(std::move(now)),
      maxSessions_(std::max<size_t>(maxSessions, 1)),
      lastSweep_(now_()) {}

SessionStore::Lease SessionStore::acquire(std::string_view id) {
  std::shared_ptr<Entry> entry;
  std::string leasedId;
  bool isNew = false;
  {
    MutexLock lock(mutex_);
    Clock::time_point now = now_();
    dropExpired(now);
    entry = findLive(id, now);
    if (entry) {
      leasedId = std::string(id);
    } else {
      leasedId = freshId();
      entry = std::make_shared<Entry>();
      insert(leasedId, entry, now);
      isNew = true;
    }
    // Counting under the same lock as the lookup keeps the session from being expired or evicted
    // while this page waits for its turn.
    ++entry->leases;
  }
  // Waiting for the session's turn happens outside the store's lock, so that other sessions
  // go on.
  return Lease(*this, std::move(leasedId), std::move(entry), isNew);
}

SessionStore::Lease SessionStore::acquireUnlisted(std::string_view id) {
  std::shared_ptr<Entry> entry;
  if (!id.empty()) {
    MutexLock lock(mutex_);
    Clock::time_point now = now_();
    dropExpired(now);
    entry = findLive(id, now);
    if (entry) ++entry->leases;
  }
  if (entry) return Lease(*this, std::string(id), std::move(entry), false);
  // Nobody else knows this entry, so its turn is free at once. Its leases stays 0 until admit(),
  // and the destructor skips release() for it.
  Lease lease(*this, "", std::make_shared<Entry>(), true);
  lease.unlisted_ = true;
  return lease;
}

std::string SessionStore::admit(Lease& lease) {
  if (!lease.unlisted_) return lease.id_;
  MutexLock lock(mutex_);
  Clock::time_point now = now_();
  dropExpired(now);
  // freshId() may throw; nothing of the lease has changed by then, so it stays unlisted and
  // usable.
  lease.id_ = freshId();
  insert(lease.id_, lease.entry_, now);
  ++lease.entry_->leases;
  lease.unlisted_ = false;
  return lease.id_;
}

std::string SessionStore::renew(Lease& lease) {
  if (lease.unlisted_) return admit(lease);
  MutexLock lock(mutex_);
  std::string id = freshId();
  if (auto it = entries_.find(lease.id_); it != entries_.end() && it->second == lease.entry_) {
    entries_.erase(it);
  }
  entries_.emplace(id, lease.entry_);
  *lease.entry_->place = id;
  lease.id_ = id;
  return id;
}

std::shared_ptr<SessionStore::Entry> SessionStore::findLive(std::string_view id,
                                                            Clock::time_point now) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  // The periodic sweep may not have run since this session ran out, so its age is checked again
  // here.
  if (expired(*it->second, now)) {
    erase(it);
    return nullptr;
  }
  recency_.splice(recency_.end(), recency_, it->second->place);
  return it->second;
}

std::string SessionStore::freshId() const {
  std::string id;
  do {
    id = newSessionId();
  } while (entries_.contains(id));
  return id;
}

void SessionStore::insert(const std::string& id, const std::shared_ptr<Entry>& entry,
                          Clock::time_point now) {
  // Room is made before the new entry joins: its leases is still 0, so it would count as idle and
  // could be evicted itself.
  if (entries_.size() >= maxSessions_) dropLeastRecentlyUsed();
  entry->lastUsed = now;
  entry->place = recency_.insert(recency_.end(), id);
  entries_.emplace(id, entry);
}

bool SessionStore::holds(std::string_view id) const {
  if (id.empty()) return false;
  MutexLock lock(mutex_);
  auto it = entries_.find(id);
  return it != entries_.end() && !expired(*it->second, now_());
}

int SessionStore::pagesOf(std::string_view id) const {
  MutexLock lock(mutex_);
  auto it = entries_.find(id);
  return it == entries_.end() ? 0 : it->second->leases;
}

size_t SessionStore::size() const {
  MutexLock lock(mutex_);
  return entries_.size();
}

bool SessionStore::expired(const Entry& entry, Clock::time_point now) const {
  return entry.leases == 0 && now - entry.lastUsed >= idleTimeout_;
}

void SessionStore::dropExpired(Clock::time_point now) {
  // A full pass at most once per timeout (and at least once a minute), so that many sessions
  // do not make every request slow.
  auto interval = std::min<Clock::duration>(idleTimeout_, std::chrono::minutes(1));
  // A timeout of 20 minutes gives an interval of one minute; a timeout of 30 seconds gives 30
  // seconds.
  if (now - lastSweep_ < interval) return;
  lastSweep_ = now;
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto next = std::next(it);
    if (expired(*it->second, now)) erase(it);
    it = next;
  }
}

void SessionStore::dropLeastRecentlyUsed() {
  for (const std::string& id : recency_) {
    auto it = entries_.find(id);
    // Leased sessions are passed over. The return must follow erase() at once, since the list node
    // that id refers to is then gone.
    if (it->second->leases == 0) {
      erase(it);
      return;
    }
  }
}

void SessionStore::erase(Entries::iterator it) {
  // place is read from the entry, so the list goes first: erasing from the map may destroy the
  // entry.
  recency_.erase(it->second->place);
  entries_.erase(it);
}

void SessionStore::release(const std::string& id, Entry& entry, bool discard) {
  MutexLock lock(mutex_);
  entry.lastUsed = now_();
  --entry.leases;
  // The discard is this lease's alone: when leases goes from 2 to 1 the session stays, and the
  // other page's lease decides anew. The pointer comparison checks that the id still names this
  // very entry.
  if (discard && entry.leases == 0) {
    if (auto it = entries_.find(id); it != entries_.end() && it->second.get() == &entry) {
      erase(it);
    }
  }
}

namespace {

bool fillFromGetrandom(unsigned char* bytes, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    // getrandom() may deliver fewer bytes than asked: if 10 of 16 arrive, the next call asks for 6
    // at offset 10. A signal merely repeats the call.
    ssize_t n = ::getrandom(bytes + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<size_t>(n);
  }
  return true;
}

bool fillFromUrandom(unsigned char* bytes, size_t size) {
  std::ifstream in("/dev/urandom", std::ios::binary);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes), static_cast<long>(size)));
}

}  // namespace

std::string newSessionId() {
  unsigned char bytes[16];
  if (!fillFromGetrandom(bytes, sizeof bytes) && !fillFromUrandom(bytes, sizeof bytes)) {
    throw std::runtime_error("no random bytes from the system for a session id");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 0x0F];
  }
  return id;
}

// For "a=1; b=x=2 " and name "b", the first pass skips a, the second drops the leading space,
// splits at the first '=' and returns "x=2" without the trailing space. Names match by exact case,
// the first match wins, and a pair without '=' is passed over.
std::string cookieValue(std::string_view cookieHeader, std::string_view name) {
  while (!cookieHeader.empty()) {
    size_t semicolon = cookieHeader.find(';');
    std::string_view pair = cookieHeader.substr(0, semicolon);
    cookieHeader = semicolon == std::string_view::npos ? std::string_view()
                                                       : cookieHeader.substr(semicolon + 1);
    size_t start = pair.find_first_not_of(' ');
    if (start == std::string_view::npos) continue;
    pair.remove_prefix(start);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos || pair.substr(0, eq) != name) continue;
    std::string_view value = pair.substr(eq + 1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return std::string(value);
  }
  return "";
}

std::string sessionCookie(std::string_view id, bool secure) {
  return std::string(kSessionCookieName) + "=" + std::string(id) +
         "; Path=/; HttpOnly; SameSite=Strict" + (secure ? "; Secure" : "");
}

}  // namespace orvo
