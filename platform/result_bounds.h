// The bounds an engine keeps while it reads the rows of one statement: the statement row limit
// (statement_timeout.h), what the rows hold counted against the current page's bytes, and the
// page's deadline (page_bounds.h). Outside a page only the row limit applies.
//
// Thread safety: one per statement being read, on the thread that reads it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/page_bounds.h"
#include "platform/variant.h"

namespace orvo {

class ResultBounds {
 public:
  // For a result of `columns` columns (at least one), with the limits in effect now.
  explicit ResultBounds(size_t columns);

  // Counts the whole rows that `cells` (the result's cells, row after row) holds from cell
  // `from` on, and the room `cells` has taken since the last call. Raises an engine error
  // (statementRowsText) beyond the row limit, 7 (内存不足) when the page cannot hold them,
  // and kPageTimedOut past the page's deadline (looked at every 1,024 rows).
  void count(const std::vector<Variant>& cells, size_t from);

  size_t rows() const { return rows_; }

 private:
  size_t columns_;
  size_t rowLimit_;
  PageBounds* page_;
  size_t rows_ = 0;
  size_t capacityCharged_ = 0;  // cells of room already charged
  size_t nextClockLook_;
};

// The heap bytes `value` holds beyond its own size (the characters of a long text).
size_t heapBytesOf(const Variant& value);

}  // namespace orvo
