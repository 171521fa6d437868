// The store version of chart stores on a database server, as this process last read it. Every
// statement that writes the table of charts raises the version in its own transaction (the
// store's schema does it), so a host that sees the version move knows that what it keeps of
// the store (chart definitions, drawn answers) may be old.
//
// A version is read by a thread of the watch, once per period (one second) for every store
// asked for within the last minute, so that pages never wait on the store server for it: a
// page asks for the version of the last read, and a write is seen by every page that starts
// one period (and a read) after its commit. Only the first ask of a store reads it on the
// caller's thread.
//
// Thread safety: current() may be called from several threads at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_annotations.h"

namespace orvo {

// The store version on the server of `connectionString` (one statement through the pooled
// ODBC layer), nullopt when it could not be read: the server does not answer, or the store has
// no version table.
std::optional<int64_t> readStoreVersion(const std::string& connectionString);

// What the answer cache keys its generation on for a server store: "store version N", or
// "store version unread" while the version cannot be read. From the shared watch.
std::string serverStoreGeneration(const std::string& connectionString);

class StoreVersionWatch {
 public:
  using ReadVersion = std::function<std::optional<int64_t>(const std::string&)>;

  // `read` reads one store's version; it is called from the watch's thread and, for the first
  // ask of a store, from the asking thread.
  explicit StoreVersionWatch(ReadVersion read = readStoreVersion,
                             std::chrono::milliseconds period = std::chrono::seconds(1));
  // Stops the watch's thread and waits for it.
  ~StoreVersionWatch();
  StoreVersionWatch(const StoreVersionWatch&) = delete;
  StoreVersionWatch& operator=(const StoreVersionWatch&) = delete;

  // The version of the store `connectionString` as last read (nullopt: the last read failed).
  std::optional<int64_t> current(const std::string& connectionString) EXCLUDES(mutex_);

  // The watch of the process (never destroyed: its thread may be inside a driver at exit).
  static StoreVersionWatch& shared();

 private:
  using Clock = std::chrono::steady_clock;
  struct Watched {
    std::optional<int64_t> version;
    Clock::time_point askedAt;
  };
  void run() EXCLUDES(mutex_);
  // The stores asked for lately; the others are forgotten.
  std::vector<std::string> storesToRead() REQUIRES(mutex_);
  void record(const std::vector<std::string>& stores,
              const std::vector<std::optional<int64_t>>& versions) REQUIRES(mutex_);

  const ReadVersion read_;
  const std::chrono::milliseconds period_;
  Mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Watched> watched_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread thread_ GUARDED_BY(mutex_);
};

}  // namespace orvo
