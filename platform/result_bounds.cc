// Counting the rows an engine reads against the statement's and the page's bounds.
#include "platform/result_bounds.h"

#include <string>

#include "platform/error.h"
#include "platform/statement_timeout.h"

namespace orvo {

namespace {

constexpr size_t kRowsBetweenClockLooks = 1024;
// A text this long or shorter lives inside its Variant (the small-string room of std::string).
const size_t kInlineText = std::string().capacity();

}  // namespace

ResultBounds::ResultBounds(size_t columns)
    : columns_(columns == 0 ? 1 : columns),
      rowLimit_(statementRowLimit()),
      page_(currentPageBounds()),
      nextClockLook_(kRowsBetweenClockLooks) {}

void ResultBounds::count(const std::vector<Variant>& cells, size_t from) {
  rows_ += (cells.size() - from) / columns_;
  if (rowLimit_ != 0 && rows_ > rowLimit_) {
    raise(errc::kEngine, statementRowsText(rowLimit_));
  }
  if (!page_) return;
  size_t bytes = 0;
  for (size_t i = from; i < cells.size(); ++i) bytes += heapBytesOf(cells[i]);
  if (cells.capacity() > capacityCharged_) {
    bytes += (cells.capacity() - capacityCharged_) * sizeof(Variant);
    capacityCharged_ = cells.capacity();
  }
  page_->charge(bytes);
  if (rows_ >= nextClockLook_) {
    nextClockLook_ = rows_ + kRowsBetweenClockLooks;
    page_->checkTime();
  }
}

size_t heapBytesOf(const Variant& value) {
  if (!value.isString()) return 0;
  const size_t capacity = value.str().capacity();
  return capacity > kInlineText ? capacity + 1 : 0;
}

}  // namespace orvo
