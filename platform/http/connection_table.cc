// Counting connections per address and choosing the idle one to close.
#include "platform/http/connection_table.h"

namespace orvo {

ConnectionTable::ConnectionTable(size_t maxConnections, size_t perAddress)
    : maxConnections_(maxConnections), perAddress_(perAddress) {}

ConnectionTable::Admission ConnectionTable::admit(uint64_t id, const std::string& address,
                                                  bool exempt) {
  PerAddress& own = addresses_[address];
  Admission admission;
  // Connections already chosen to close do not count: with a cap of 2, 3 open and 1 shedding, 3 -
  // 1 = 2 meets the cap. Shedding ones are part of open too, so the subtraction cannot wrap.
  if (!exempt && own.open - own.shedding >= perAddress_) {
    if (own.idle.empty()) {
      // Reached only with a cap of 0: the lookup above has just made this entry, and no remove()
      // would come to erase it.
      if (own.open == 0) addresses_.erase(address);
      return admission;
    }
    admission.shed = own.idle.front();
  } else if (counted() >= maxConnections_ && !idle_.empty()) {
    // With no idle connection anywhere, the new one is still admitted above the total cap; the
    // host pauses accepting when full() is true.
    admission.shed = idle_.front();
  }
  if (admission.shed) markShedding(*admission.shed);
  entries_[id].address = address;
  ++own.open;
  ++open_;
  admission.admitted = true;
  return admission;
}

void ConnectionTable::setIdle(uint64_t id, bool idle) {
  auto found = entries_.find(id);
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  PerAddress& own = addresses_[entry.address];
  // A connection chosen to close that reports again was busy by the time it heard: it stays.
  if (entry.shedding) unmarkShedding(entry, own);
  // A repeated idle report must end here: a second insert would overwrite the stored iterators,
  // and the old list nodes could no longer be erased.
  if (idle == entry.idle) return;
  if (!idle) return leaveIdle(entry, own);
  entry.idle = true;
  entry.inAll = idle_.insert(idle_.end(), id);
  entry.inAddress = own.idle.insert(own.idle.end(), id);
}

void ConnectionTable::remove(uint64_t id) {
  auto found = entries_.find(id);
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  auto own = addresses_.find(entry.address);
  if (entry.shedding) unmarkShedding(entry, own->second);
  // The list nodes go first, while the entry's iterators and the address's own list still exist.
  leaveIdle(entry, own->second);
  --open_;
  if (--own->second.open == 0) addresses_.erase(own);
  entries_.erase(found);
}

bool ConnectionTable::full() const { return counted() >= maxConnections_ && idle_.empty(); }

void ConnectionTable::leaveIdle(Entry& entry, PerAddress& own) {
  if (!entry.idle) return;
  idle_.erase(entry.inAll);
  own.idle.erase(entry.inAddress);
  entry.idle = false;
}

void ConnectionTable::markShedding(uint64_t id) {
  Entry& entry = entries_.at(id);
  PerAddress& own = addresses_[entry.address];
  leaveIdle(entry, own);
  entry.shedding = true;
  ++own.shedding;
  ++shedding_;
}

void ConnectionTable::unmarkShedding(Entry& entry, PerAddress& own) {
  entry.shedding = false;
  --own.shedding;
  --shedding_;
}

}  // namespace orvo
