// The bounds of one page, the thread's current page, and giving memory back after large pages.
#include "platform/page_bounds.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "platform/error.h"

namespace orvo {

namespace {

thread_local PageBounds* current = nullptr;
// Read only when limitTime sets a deadline, so a later change leaves deadlines already set as they
// are.
thread_local std::optional<PageBounds::Clock::time_point> stopOfHost;
// The most a page that ended on this thread held since the last trim.
thread_local size_t largestPageSinceTrim = 0;

}  // namespace

PageBounds::~PageBounds() { largestPageSinceTrim = std::max(largestPageSinceTrim, peak_); }

void PageBounds::limitTime(std::chrono::milliseconds time, Clock::time_point start) {
  time_ = time;
  if (time.count() <= 0) {
    deadline_.reset();
    return;
  }
  // An earlier start brings the deadline forward: with a 60 s limit, a page starting 40 s after
  // the stop gets 20 s.
  if (stopOfHost && *stopOfHost < start) start = *stopOfHost;
  deadline_ = start + time;
}

void PageBounds::charge(size_t bytes) {
  // Testing `bytes` first keeps the subtraction from wrapping, and no sum can overflow. With a
  // limit of 100 and 70 charged, 30 more fits and 31 raises.
  if (byteLimit_ != 0 && (bytes > byteLimit_ || charged_ > byteLimit_ - bytes)) {
    exceeded_ = true;
    raise(errc::kOutOfMemory);
  }
  charged_ += bytes;
  peak_ = std::max(peak_, charged_);
}

bool PageBounds::textFits(size_t textBytes) {
  // Noted before the limit is checked, so text that is then refused still raises the peak.
  peak_ = std::max(peak_, charged_ + textBytes);
  if (byteLimit_ == 0) return true;
  return charged_ + textBytes <= byteLimit_ + (exceeded_ ? kErrorReserve : 0);
}

void PageBounds::checkTime() {
  if (!pastDeadline()) return;
  // Set before raising, so that the page's error message gets the reserve and its writes skip the
  // clock.
  exceeded_ = true;
  raise(kPageTimedOut, timeText());
}

std::string PageBounds::timeText() const {
  char text[96];
  std::snprintf(text, sizeof text, "The page ran longer than %g seconds and was stopped.",
                static_cast<double>(time_.count()) / 1000.0);
  return text;
}

PageBounds* currentPageBounds() { return current; }

CurrentPageBounds::CurrentPageBounds(PageBounds* bounds) : previous_(current) { current = bounds; }

CurrentPageBounds::~CurrentPageBounds() { current = previous_; }

void chargePage(size_t bytes) {
  if (current) current->charge(bytes);
}

void checkPageTime() {
  if (current) current->checkTime();
}

// Keeps the bounds it charged, so the release reaches the same ones. If charge raises, the
// destructor never runs, and nothing was counted.
HeldPageBytes::HeldPageBytes(size_t bytes) : bounds_(current), bytes_(bytes) {
  if (bounds_) bounds_->charge(bytes);
}

HeldPageBytes::~HeldPageBytes() {
  if (bounds_) bounds_->release(bytes_);
}

void countPageTimeFrom(std::optional<PageBounds::Clock::time_point> stop) { stopOfHost = stop; }

void setHeapThresholdsForPages() {
  // Setting a threshold explicitly also stops glibc from adjusting it.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptTopBytes));
}

bool trimMemoryAfterLargePages() {
  // Compares the largest single page, not a sum: several 10 MiB pages do not cause a trim.
  if (largestPageSinceTrim < kTrimAfterPageBytes) return false;
  largestPageSinceTrim = 0;
  malloc_trim(0);
  return true;
}

}  // namespace orvo
