// The per-handle statement cache.
#include "platform/sqlite/statement_cache.h"

namespace orvo {

StatementCache::~StatementCache() {
  for (auto& entry : entries_) sqlite3_finalize(entry.stmt);
}

sqlite3_stmt* StatementCache::take(std::string_view sql, ColumnLayout& layout) {
  // The search runs from the newest entry, since keep() appends without looking for one of the
  // same text.
  for (size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].sql != sql) continue;
    sqlite3_stmt* stmt = entries_[i].stmt;
    layout = std::move(entries_[i].layout);
    // Off the list, the statement cannot be finalized by an eviction while the caller runs it.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    return stmt;
  }
  layout = ColumnLayout();
  return nullptr;
}

void StatementCache::keep(std::string_view sql, sqlite3_stmt* stmt, ColumnLayout layout) {
  sqlite3_reset(stmt);
  // A reset alone leaves bound values in place.
  sqlite3_clear_bindings(stmt);
  if (entries_.size() >= kCapacity) {
    // Entry holds a bare pointer, so erasing alone would leak the statement.
    sqlite3_finalize(entries_.front().stmt);
    entries_.erase(entries_.begin());
  }
  entries_.push_back({std::string(sql), stmt, std::move(layout)});
}

}  // namespace orvo
