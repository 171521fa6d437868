// The host's open connections by client address, and which of them wait idle for a next
// request: decides whether a new connection may stay, and which idle one is closed to make
// room for it. Holds ids only; the host owns the connections.
//
// Rules: a client address has at most `perAddress` connections (exempt addresses, such as a
// trusted proxy's, have no such cap), and the host at most `maxConnections`. A new connection
// beyond either cap takes the place of the longest-idle connection (of its address, or of
// all); a connection reading or answering a request is never chosen. A connection chosen to
// close no longer counts against the caps, unless it turns out to be busy again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvo {

// Not thread-safe: the host calls it under its own lock.
class ConnectionTable {
 public:
  ConnectionTable(size_t maxConnections, size_t perAddress);

  struct Admission {
    bool admitted = false;         // false: the address is at its cap with no idle connection
    std::optional<uint64_t> shed;  // an idle connection to close to make room
  };
  // Registers the new connection `id` from `address` unless its address is at its cap and has
  // no idle connection to give up. `id` must be new.
  Admission admit(uint64_t id, const std::string& address, bool exempt);

  // Marks `id` as waiting for its next request (idle) or reading one again. Ids not registered
  // are ignored.
  void setIdle(uint64_t id, bool idle);
  // Forgets a closed connection; ids not registered are ignored.
  void remove(uint64_t id);

  // True when every place is taken and no idle connection could give one up: a new connection
  // should wait (in the listen backlog) until one closes or goes idle.
  bool full() const;
  // Connections that count against the caps.
  size_t counted() const { return open_ - shedding_; }

 private:
  using IdleList = std::list<uint64_t>;
  struct PerAddress {
    size_t open = 0;
    size_t shedding = 0;
    IdleList idle;  // the longest-idle first
  };
  struct Entry {
    std::string address;
    bool idle = false;
    bool shedding = false;
    IdleList::iterator inAll, inAddress;  // valid while idle
  };

  void leaveIdle(Entry& entry, PerAddress& perAddress);
  void markShedding(uint64_t id);
  void unmarkShedding(Entry& entry, PerAddress& perAddress);

  const size_t maxConnections_;
  const size_t perAddress_;
  std::unordered_map<uint64_t, Entry> entries_;
  std::unordered_map<std::string, PerAddress> addresses_;
  IdleList idle_;  // of all addresses, the longest-idle first
  size_t open_ = 0;
  size_t shedding_ = 0;
};

}  // namespace orvo
