// The page objects: request, response and value stores.
#include "platform/page_objects.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/error.h"
#include "platform/page_text_pool.h"
#include "platform/text.h"

namespace orvo {

PageRequest::PageRequest(KeyValues query, KeyValues form, KeyValues serverVariables)
    : query_(std::move(query)),
      form_(std::move(form)),
      serverVariables_(std::move(serverVariables)) {}

std::string PageRequest::item(std::string_view key) const {
  if (query_.contains(key)) return query_.get(key);
  if (form_.contains(key)) return form_.get(key);
  return serverVariables_.get(key);
}

std::string PageRequest::queryString(std::string_view key) const { return query_.get(key); }
std::string PageRequest::form(std::string_view key) const { return form_.get(key); }
std::string PageRequest::serverVariables(std::string_view key) const {
  return serverVariables_.get(key);
}

bool PageRequest::contains(std::string_view key) const {
  return query_.contains(key) || form_.contains(key) || serverVariables_.contains(key);
}

namespace {

// How much the text grows between two looks at the page's deadline.
constexpr size_t kClockStep = size_t{64} * 1024;

}  // namespace

PageResponse::~PageResponse() {
  // A page dropped with its text: the buffer goes back for the next page.
  const size_t touched = body_.data() == faultedText_ ? faultedIn_ : 0;
  PageTextPool::process().giveBack(std::move(body_), touched);
}

void PageResponse::write(std::string_view text) {
  if (ended_) return;
  const size_t size = body_.size() + text.size();
  if (!bounds_->textFits(size)) {
    bounds_->noteExceeded();
    raise(errc::kOutOfMemory);
  }
  if (size >= clockMark_) watchClock(body_.size());
  // Grown as a string grows, by doubling at least.
  if (size > body_.capacity()) makeRoom(std::max(size, 2 * body_.capacity()));
  if (size > faultedIn_ || body_.data() != faultedText_) faultIn(text.size());
  body_.append(text);
}

void PageResponse::makeRoom(size_t bytes) {
  if (bytes <= body_.capacity()) return;
  std::optional<PageTextPool::Kept> kept = PageTextPool::process().take(bytes);
  if (!kept) {
    body_.reserve(bytes);
    return;
  }
  kept->text.append(body_);
  std::string before = std::exchange(body_, std::move(kept->text));
  faultedText_ = body_.data();
  faultedIn_ = std::max(kept->touched, body_.size());
  adviseHugePages();
  PageTextPool::process().giveBack(std::move(before));
}

void PageResponse::adviseHugePages() {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const auto base = reinterpret_cast<uintptr_t>(body_.data());
  const uintptr_t from = (base + body_.size() + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t to = (base + body_.capacity()) & ~(kHuge - 1);
  // Only a hint, like the faulting in: without huge pages the room stays in 4 KiB pages.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void PageResponse::faultIn(size_t bytes) {
  constexpr size_t kWorthIt = size_t{128} * 1024;
  constexpr size_t kStep = size_t{256} * 1024;
  constexpr uintptr_t kPage = 4096;
  const auto base = reinterpret_cast<uintptr_t>(body_.data());
  if (body_.data() != faultedText_) {
    faultedText_ = body_.data();
    faultedIn_ = body_.size();  // what a new buffer holds was written into it
    adviseHugePages();
  }
  if (body_.capacity() < kWorthIt) {
    faultedIn_ = body_.capacity();
    return;
  }
  const uintptr_t from = (base + std::max(faultedIn_, body_.size()) + kPage - 1) & ~(kPage - 1);
  const uintptr_t to =
      (base + std::min(body_.capacity(), body_.size() + bytes + kStep)) & ~(kPage - 1);
  // Only a hint: a kernel without MADV_POPULATE_WRITE leaves the pages to fault one by one.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  faultedIn_ = std::max(faultedIn_, std::min(body_.capacity(), body_.size() + bytes + kStep));
}

void PageResponse::refuse(size_t start) {
  body_.resize(start);
  bounds_->noteExceeded();
  raise(errc::kOutOfMemory);
}

void PageResponse::watchClock(size_t start) {
  clockMark_ = body_.size() + kClockStep;
  // On the error path the page writes its message: that must not fail on the clock again.
  if (bounds_->exceeded() || !bounds_->pastDeadline()) return;
  body_.resize(std::min(start, body_.size()));
  bounds_->checkTime();
}

void PageResponse::insert(size_t at, std::span<const std::string_view> texts) {
  if (ended_) return;
  size_t size = 0;
  for (std::string_view text : texts) size += text.size();
  if (!bounds_->textFits(body_.size() + size)) refuse(at);
  makeRoom(body_.size() + size);
  // The room the moved bytes land in is faulted in before they are moved, as for a write.
  if (body_.size() + size > faultedIn_ || body_.data() != faultedText_) faultIn(size);
  // One move of the bytes after `at`; the gap it leaves is then filled piece by piece.
  body_.insert(at, size, '\0');
  char* gap = body_.data() + at;
  for (std::string_view text : texts) {
    if (text.empty()) continue;
    std::memcpy(gap, text.data(), text.size());
    gap += text.size();
  }
}

void PageResponse::reserve(size_t bytes) {
  if (ended_) return;
  // Never more room than the page may fill.
  if (const size_t limit = bounds_->byteLimit(); limit != 0) {
    const size_t most = limit + kErrorReserve;
    const size_t taken = bounds_->charged() + body_.size();
    bytes = std::min(bytes, most > taken ? most - taken : 0);
  }
  makeRoom(body_.size() + bytes);
}

void PageResponse::setStatus(int status) {
  if (!ended_) status_ = status;
}

void PageResponse::setContentType(std::string_view contentType) {
  if (!ended_) contentType_ = contentType;
}

Variant SharedValueStore::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(lowerText(key));
  return it == values_.end() ? Variant() : it->second;
}

void SharedValueStore::set(std::string_view key, Variant value) {
  std::lock_guard lock(mutex_);
  values_[lowerText(key)] = std::move(value);
}

void SharedValueStore::clear() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

}  // namespace orvo
