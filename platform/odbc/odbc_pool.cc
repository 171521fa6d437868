// The pool of idle ODBC connections: one list, the longest idle first, a lock around it, and
// a thread that closes connections idle for longer than the timeout.
#include "platform/odbc/odbc_pool.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <thread>
#include <vector>

#include "platform/thread_annotations.h"

namespace orvo {
namespace {

using Clock = std::chrono::steady_clock;
using Closing = std::vector<std::unique_ptr<OdbcConnection>>;

// Parks connections between sessions: give() appends one with its time, take() removes the newest
// match, and a closing thread drops those idle too long. List, limits and stop flag are shared
// under one mutex. Connections to be closed are first moved into a local vector, which is emptied
// after the lock is released.
struct IdleConnection {
  std::string connectionString;
  Clock::time_point since;
  std::unique_ptr<OdbcConnection> connection;
};

class OdbcPool {
 public:
  OdbcPool() = default;
  // Stops the closing thread, then closes every idle connection.
  ~OdbcPool() {
    {
      MutexLock lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (closer_.joinable()) closer_.join();
  }
  OdbcPool(const OdbcPool&) = delete;
  OdbcPool& operator=(const OdbcPool&) = delete;

  OdbcPoolLimits limits() {
    MutexLock lock(mutex_);
    return limits_;
  }

  void setLimits(const OdbcPoolLimits& limits) {
    {
      MutexLock lock(mutex_);
      limits_ = limits;
    }
    wake_.notify_all();
  }

  std::unique_ptr<OdbcConnection> take(const std::string& connectionString) {
    Closing closing;
    std::unique_ptr<OdbcConnection> taken;
    {
      MutexLock lock(mutex_);
      closing = expired(Clock::now());
      auto last = std::find_if(idle_.rbegin(), idle_.rend(), [&](const IdleConnection& c) {
        return c.connectionString == connectionString;
      });
      if (last != idle_.rend()) {
        taken = std::move(last->connection);
        idle_.erase(std::next(last).base());
      }
    }
    return taken;  // `closing` disconnects after the lock is released
  }

  void give(const std::string& connectionString, std::unique_ptr<OdbcConnection> connection) {
    Closing closing;
    {
      MutexLock lock(mutex_);
      if (stopping_) return;
      idle_.push_back({connectionString, Clock::now(), std::move(connection)});
      closing = overLimits(connectionString);
      if (!closer_.joinable()) closer_ = std::thread([this] { closeExpiredUntilStopped(); });
    }
  }

  size_t size() {
    MutexLock lock(mutex_);
    return idle_.size();
  }

 private:
  // Takes the connections idle since before `now` minus the timeout out of the list.
  Closing expired(Clock::time_point now) REQUIRES(mutex_) {
    Closing out;
    while (!idle_.empty() && now - idle_.front().since >= limits_.idleTimeout) {
      out.push_back(std::move(idle_.front().connection));
      idle_.pop_front();
    }
    return out;
  }

  // Takes the longest idle connections beyond the limits out of the list.
  Closing overLimits(const std::string& connectionString) REQUIRES(mutex_) {
    Closing out;
    size_t ofString = std::count_if(idle_.begin(), idle_.end(), [&](const IdleConnection& c) {
      return c.connectionString == connectionString;
    });
    for (auto it = idle_.begin(); it != idle_.end() && ofString > limits_.idlePerString;) {
      if (it->connectionString != connectionString) {
        ++it;
        continue;
      }
      out.push_back(std::move(it->connection));
      it = idle_.erase(it);
      --ofString;
    }
    while (idle_.size() > limits_.idleInAll) {
      out.push_back(std::move(idle_.front().connection));
      idle_.pop_front();
    }
    return out;
  }

  void closeExpiredUntilStopped() {
    MutexLock lock(mutex_);
    while (!stopping_) {
      lock.waitFor(wake_, std::max<Clock::duration>(limits_.idleTimeout / 2,
                                                    std::chrono::milliseconds(10)));
      Closing closing = expired(Clock::now());
      lock.unlock();
      closing.clear();
      lock.lock();
    }
    Closing all;
    for (IdleConnection& c : idle_) all.push_back(std::move(c.connection));
    idle_.clear();
    lock.unlock();
  }

  Mutex mutex_;
  std::condition_variable wake_;
  OdbcPoolLimits limits_ GUARDED_BY(mutex_);
  std::list<IdleConnection> idle_ GUARDED_BY(mutex_);  // the longest idle first
  bool stopping_ GUARDED_BY(mutex_) = false;
  // Started by the first give(); joined by the destructor, when no other thread uses the pool.
  std::thread closer_ GUARDED_BY(mutex_);
};

OdbcPool& pool() {
  // Built on first use, and destroyed at normal process exit, which joins the thread.
  static OdbcPool instance;
  return instance;
}

}  // namespace

OdbcPoolLimits odbcPoolLimits() { return pool().limits(); }

void setOdbcPoolLimits(const OdbcPoolLimits& limits) { pool().setLimits(limits); }

std::unique_ptr<OdbcConnection> takeIdleConnection(const std::string& connectionString) {
  return pool().take(connectionString);
}

void giveIdleConnection(const std::string& connectionString,
                        std::unique_ptr<OdbcConnection> connection) {
  pool().give(connectionString, std::move(connection));
}

size_t idleConnectionCount() { return pool().size(); }

}  // namespace orvo
