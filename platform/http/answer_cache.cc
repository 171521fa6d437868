// The answer cache's bookkeeping: lifetime, generation and the byte bound with LRU order.
#include "platform/http/answer_cache.h"

namespace orvo {

// Pairs a hash map of answers with a list of keys in order of use; each entry holds its place in
// the list, so a hit or a drop needs no search there. Lookups and stores read the generation
// before locking, then clear everything if it differs from the last one adopted. Expiry is checked
// only on lookup, the byte bound on storing and on new limits.
AnswerCache::AnswerCache(std::chrono::seconds lifetime, size_t maxBytes,
                         std::function<std::string()> generation,
                         std::function<Clock::time_point()> now)
    : lifetimeSeconds_(lifetime.count()),
      maxBytes_(maxBytes),
      generation_(std::move(generation)),
      now_(std::move(now)) {}

void AnswerCache::dropLocked(const std::string& key) {
  // `key` may refer into recency_ itself (the eviction loops pass its front), so it must not be
  // read once the list node is erased.
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  bytes_ -= it->first.size() + it->second.answer.body.size();
  recency_.erase(it->second.place);
  entries_.erase(it);
}

void AnswerCache::adoptGenerationLocked(std::string generation) {
  if (generation == currentGeneration_) return;
  currentGeneration_ = std::move(generation);
  entries_.clear();
  recency_.clear();
  bytes_ = 0;
}

std::optional<CachedAnswer> AnswerCache::find(const std::string& key, std::string* seenGeneration) {
  if (!active()) return std::nullopt;
  // The generation is read (a file's status) before the lock, so that requests wait only
  // for the bookkeeping.
  std::string generation = generation_ ? generation_() : std::string();
  if (seenGeneration) *seenGeneration = generation;
  MutexLock lock(mutex_);
  adoptGenerationLocked(std::move(generation));
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  if (now_() >= it->second.expires) {
    dropLocked(key);
    return std::nullopt;
  }
  // splice relinks the node without invalidating iterators, so the entry's `place` stays good.
  recency_.splice(recency_.end(), recency_, it->second.place);
  return it->second.answer;
}

void AnswerCache::keep(const std::string& key, CachedAnswer answer) {
  if (!active()) return;
  std::string generation = generation_ ? generation_() : std::string();
  MutexLock lock(mutex_);
  adoptGenerationLocked(std::move(generation));
  keepLocked(key, std::move(answer));
}

void AnswerCache::keep(const std::string& key, CachedAnswer answer, const std::string& madeUnder) {
  if (!active()) return;
  std::string generation = generation_ ? generation_() : std::string();
  // Compared here because the adoption below moves `generation` away.
  const bool unchanged = generation == madeUnder;
  MutexLock lock(mutex_);
  adoptGenerationLocked(std::move(generation));
  if (unchanged) keepLocked(key, std::move(answer));
}

void AnswerCache::keepLocked(const std::string& key, CachedAnswer answer) {
  const size_t size = key.size() + answer.body.size();
  const int64_t lifetime = lifetimeSeconds_.load(std::memory_order_relaxed);
  // The lifetime is tested again under the lock: setLimits may have set it to 0 since active()
  // looked.
  if (lifetime <= 0 || size > maxBytes_) return;
  // The old entry goes first, since emplace would not replace it. With a bound of 100, 90 bytes
  // then held and a size of 30, the loop evicts until at most 70 remain.
  dropLocked(key);
  while (bytes_ + size > maxBytes_ && !recency_.empty()) dropLocked(recency_.front());
  auto place = recency_.insert(recency_.end(), key);
  entries_.emplace(key, Entry{std::move(answer), now_() + std::chrono::seconds(lifetime), place});
  bytes_ += size;
}

void AnswerCache::setLimits(std::chrono::seconds lifetime, size_t maxBytes) {
  MutexLock lock(mutex_);
  lifetimeSeconds_.store(lifetime.count(), std::memory_order_relaxed);
  maxBytes_ = maxBytes;
  // Only the local bound becomes 0, which empties the cache; maxBytes_ keeps the value given.
  if (lifetime.count() <= 0) maxBytes = 0;
  while (bytes_ > maxBytes && !recency_.empty()) dropLocked(recency_.front());
}

size_t AnswerCache::bytes() const {
  MutexLock lock(mutex_);
  return bytes_;
}

}  // namespace orvo
