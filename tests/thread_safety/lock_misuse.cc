// Uses of Mutex and MutexLock for clang's thread-safety analysis: MISUSE=0 is correct code and
// must compile; each other value adds one misuse that must be a compile error, so that the
// annotations are known to be checked rather than expanding to nothing.
#include <chrono>
#include <condition_variable>

#include "platform/thread_annotations.h"

namespace {

class Counter {
 public:
  void add() {
    orvo::MutexLock lock(mutex_);
    addLocked();
    lock.unlock();
    lock.lock();
    ++count_;
    while (count_ < 0) lock.waitFor(wake_, std::chrono::milliseconds(1));
  }

#if MISUSE == 1
  // A guarded member written without its lock.
  void misuse() { ++count_; }
#elif MISUSE == 2
  // A function that needs the lock called without it.
  void misuse() { addLocked(); }
#elif MISUSE == 3
  // A guarded member read after the scoped lock gave the mutex up.
  int misuse() {
    orvo::MutexLock lock(mutex_);
    lock.unlock();
    return count_;
  }
#elif MISUSE == 4
  // The mutex taken twice.
  void misuse() {
    orvo::MutexLock lock(mutex_);
    orvo::MutexLock again(mutex_);
  }
#endif

 private:
  void addLocked() REQUIRES(mutex_) { ++count_; }

  orvo::Mutex mutex_;
  std::condition_variable wake_;
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

int main() {
  Counter counter;
  counter.add();
}
