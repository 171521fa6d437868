// Which lock guards which member, written where the member is declared and checked by clang's
// thread-safety analysis (-Wthread-safety): a guarded member read or written without its lock,
// or a function that needs a lock called without it, is a compile error in the clang builds.
// Other compilers see the macros as nothing.
//
// std::mutex of libstdc++ carries no annotations, so guarded members use Mutex and MutexLock
// below, which are std::mutex and a scoped lock of it with the annotations added:
//
//   mutable Mutex mutex_;
//   std::map<...> entries_ GUARDED_BY(mutex_);
//   void dropLocked() REQUIRES(mutex_);
//   ...
//   MutexLock lock(mutex_);
//
// Thread safety: Mutex is a plain mutex (not recursive); a MutexLock belongs to the thread that
// made it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define ORVO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ORVO_THREAD_ANNOTATION(x)
#endif

// A type that can be held, such as a mutex.
#define CAPABILITY(name) ORVO_THREAD_ANNOTATION(capability(name))
// A type whose objects hold a capability from construction to destruction (a scoped lock).
#define SCOPED_CAPABILITY ORVO_THREAD_ANNOTATION(scoped_lockable)
// The member may be read or written only while the given capability is held.
#define GUARDED_BY(x) ORVO_THREAD_ANNOTATION(guarded_by(x))
// What the pointer member points to may be used only while the given capability is held.
#define PT_GUARDED_BY(x) ORVO_THREAD_ANNOTATION(pt_guarded_by(x))
// The caller must hold the capabilities (and keeps holding them).
#define REQUIRES(...) ORVO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The caller must not hold the capabilities (the function takes them itself).
#define EXCLUDES(...) ORVO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The function takes the capabilities (this object's when none is named) and returns holding them.
#define ACQUIRE(...) ORVO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// The function gives up the capabilities (this object's when none is named).
#define RELEASE(...) ORVO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// The function takes the capabilities when it returns `result`.
#define TRY_ACQUIRE(...) ORVO_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// The function returns a reference to the given capability.
#define RETURN_CAPABILITY(x) ORVO_THREAD_ANNOTATION(lock_returned(x))
// The function is left out of the analysis; say beside it why the analysis cannot follow it.
#define NO_THREAD_SAFETY_ANALYSIS ORVO_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace orvo {

// A std::mutex that the analysis knows as a capability. Also a BasicLockable, so
// std::scoped_lock works on it, though the analysis follows only MutexLock.
class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds a Mutex from construction to destruction, or between unlock() and lock() while it
// lives; waits on a condition variable with the mutex given up while it waits.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Gives the mutex up before the lock ends (for work that must not hold it), and takes it
  // again. Must alternate, starting with unlock().
  void unlock() RELEASE() { lock_.unlock(); }
  void lock() ACQUIRE() { lock_.lock(); }

  // Waits on `wake` for at most `timeout` (or a spurious wake-up), the mutex given up while it
  // waits and held again when it returns. `wake` is notified by a thread that changed what the
  // waiter looks at, under the same mutex.
  template <class Rep, class Period>
  std::cv_status waitFor(std::condition_variable& wake,
                         std::chrono::duration<Rep, Period> timeout) {
    return wake.wait_for(lock_, timeout);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace orvo
