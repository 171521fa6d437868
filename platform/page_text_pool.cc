// The pool of page-text buffers (see page_text_pool.h).
#include "platform/page_text_pool.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace orvo {

namespace {

// The buffer a thread keeps for the one pool it takes from (0: none yet).
struct ThreadSlot {
  uint64_t pool = 0;
  PageTextPool::Kept kept;

  void swap(ThreadSlot& other) {
    std::swap(pool, other.pool);
    kept.text.swap(other.kept.text);
    std::swap(kept.touched, other.kept.touched);
  }
};

ThreadSlot& threadSlot() {
  thread_local ThreadSlot slot;
  return slot;
}

uint64_t nextPoolId() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool hasRoom(const PageTextPool::Kept& kept, size_t bytes) { return kept.text.capacity() >= bytes; }

}  // namespace

bool PageTextPool::holdsBuffer(const Kept& kept) const {
  // An empty string's room is its own small inline buffer, never one the pool keeps.
  return kept.text.capacity() >= limits_.smallest;
}

PageTextPool::PageTextPool(Limits limits) : id_(nextPoolId()), limits_(limits) {}

PageTextPool& PageTextPool::process() {
  // Never destroyed: a response freed while the process exits may still hand its text back.
  static PageTextPool* const pool = new PageTextPool;
  return *pool;
}

std::optional<PageTextPool::Kept> PageTextPool::take(size_t bytes) {
  if (bytes < limits_.smallest || bytes > limits_.largestRoom) return std::nullopt;
  ThreadSlot& slot = threadSlot();
  if (slot.pool != id_) {
    // This thread now takes from this pool: another pool's buffer goes (swapped out, since a
    // string assigned an empty one keeps its own room).
    ThreadSlot fresh{id_, {}};
    fresh.swap(slot);
  }
  if (hasRoom(slot.kept, bytes)) return std::exchange(slot.kept, {});
  MutexLock lock(mutex_);
  auto best = shared_.end();
  for (auto it = shared_.begin(); it != shared_.end(); ++it) {
    if (hasRoom(*it, bytes) &&
        (best == shared_.end() || it->text.capacity() < best->text.capacity())) {
      best = it;
    }
  }
  if (best == shared_.end()) return std::nullopt;
  Kept kept = std::move(*best);
  shared_.erase(best);
  return kept;
}

void PageTextPool::giveBack(std::string text, size_t touched) {
  const size_t room = text.capacity();
  const size_t written = std::max(touched, text.size());
  if (room < limits_.smallest || room > limits_.largestRoom || written > limits_.largest) return;
  Kept kept{std::move(text), written};
  kept.text.clear();
  ThreadSlot& slot = threadSlot();
  if (slot.pool == id_ && !holdsBuffer(slot.kept)) {
    slot.kept = std::move(kept);
    return;
  }
  keepShared(std::move(kept));
}

void PageTextPool::keepShared(Kept kept) {
  Kept dropped;  // freed after the lock is let go: unmapping a large buffer takes a while
  MutexLock lock(mutex_);
  if (shared_.size() < limits_.shared) {
    shared_.push_back(std::move(kept));
    return;
  }
  auto least = std::min_element(shared_.begin(), shared_.end(), [](const Kept& a, const Kept& b) {
    return a.text.capacity() < b.text.capacity();
  });
  if (least->text.capacity() >= kept.text.capacity()) return;  // `kept` is freed
  dropped = std::exchange(*least, std::move(kept));
}

size_t PageTextPool::sharedCount() const {
  MutexLock lock(mutex_);
  return shared_.size();
}

size_t PageTextPool::sharedRoom() const {
  MutexLock lock(mutex_);
  size_t room = 0;
  for (const Kept& kept : shared_) room += kept.text.capacity();
  return room;
}

size_t PageTextPool::threadRoom() const {
  const ThreadSlot& slot = threadSlot();
  return slot.pool == id_ && holdsBuffer(slot.kept) ? slot.kept.text.capacity() : 0;
}

}  // namespace orvo
