// Chart answers kept in memory for a while, so that the same chart asked again is not drawn
// again: keyed by the route, its argument fields and the client's User-Agent (which may choose
// the markup), bounded in total size with the least recently used answer dropped first, each
// answer dropped after its lifetime and all of them when the installation's generation
// changes (its chart store was written or replaced).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/thread_annotations.h"

namespace orvo {

struct CachedAnswer {
  std::string contentType;
  std::string body;  // the bytes as sent, before compression
  std::string tag{};  // the entity tag of `body` for tagged routes, "" when none was made
};

class AnswerCache {
 public:
  using Clock = std::chrono::steady_clock;

  // `generation` names the state of what the answers were made from; an answer kept under
  // another generation is not served. `now` gives the time (tests pass their own clock).
  AnswerCache(std::chrono::seconds lifetime, size_t maxBytes,
              std::function<std::string()> generation,
              std::function<Clock::time_point()> now = Clock::now);

  // The answer kept for `key` while it lives, else nothing. Safe from several threads at once.
  // `seenGeneration`, when given, gets the generation the answer was looked up under: an
  // answer made next is made under it (see keep).
  std::optional<CachedAnswer> find(const std::string& key, std::string* seenGeneration = nullptr);
  // Keeps `answer` for `key`; an answer larger than the whole bound is not kept.
  void keep(const std::string& key, CachedAnswer answer);
  // The same for an answer made under `madeUnder` (the generation find() saw before it was
  // made), kept only when that is still the generation: an answer made while its state
  // changed may show the state before, and is not kept under the one after.
  void keep(const std::string& key, CachedAnswer answer, const std::string& madeUnder);

  size_t bytes() const;

  // New limits for answers kept from now on (the settings re-read while serving): answers kept
  // keep their expiry; beyond `maxBytes` the least recently used go at once; a lifetime of 0
  // drops every answer and keeps none until a later call sets one. Safe from any thread.
  void setLimits(std::chrono::seconds lifetime, size_t maxBytes);
  // False while the lifetime is 0: find() then finds nothing and keep() keeps nothing. No lock.
  bool active() const { return lifetimeSeconds_.load(std::memory_order_relaxed) > 0; }

 private:
  struct Entry {
    CachedAnswer answer;
    Clock::time_point expires;
    std::list<std::string>::iterator place;  // in recency_
  };
  void dropLocked(const std::string& key) REQUIRES(mutex_);
  void keepLocked(const std::string& key, CachedAnswer answer) REQUIRES(mutex_);
  // Drops every answer when `generation` is not the one they were made under.
  void adoptGenerationLocked(std::string generation) REQUIRES(mutex_);

  std::atomic<int64_t> lifetimeSeconds_;  // written with mutex_ held
  size_t maxBytes_ GUARDED_BY(mutex_);
  const std::function<std::string()> generation_;
  const std::function<Clock::time_point()> now_;
  mutable Mutex mutex_;
  std::string currentGeneration_ GUARDED_BY(mutex_);
  std::unordered_map<std::string, Entry> entries_ GUARDED_BY(mutex_);
  std::list<std::string> recency_ GUARDED_BY(mutex_);  // least recently used first
  size_t bytes_ GUARDED_BY(mutex_) = 0;
};

}  // namespace orvo
