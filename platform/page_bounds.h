// What one page may take and what it has taken: the bytes it has read and built (the rows its
// statements gave, the chart tables, the images it drew) beside its own text, and its time.
// The page runner (platform/page.h) owns one per page and makes it the current bounds of the
// thread while the page runs, so that the engines, the chart data and the image drawing charge
// what they hold and look at the clock without being handed anything.
//
// Bytes are counted when they are read or built and stay counted until the page ends (or, for
// what a step holds only while it runs, until that step gives them back): an upper bound on
// what the page holds at once. A charge that would pass the limit is refused with 7 (内存不足)
// and leaves the count as it was, so that everything counted stays within the limit.
//
// Once any bound has been hit, the page is on its error path: its text may then grow up to
// kErrorReserve bytes beyond the limit (for the error message a page writes when it handles
// the error), and writes of page text no longer look at the clock.
//
// Thread safety: a PageBounds belongs to the one thread that runs its page.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvo {

// The error of a page that ran past its deadline (ERROR_TIMEOUT as the platform shows a
// system error).
inline constexpr int32_t kPageTimedOut = -2147023436;
inline constexpr std::chrono::seconds kDefaultPageTime{60};

class PageBounds {
 public:
  using Clock = std::chrono::steady_clock;
  // Room beyond the byte limit for the error message of a page that hit a bound.
  static constexpr size_t kErrorReserve = 4096;

  PageBounds() = default;
  PageBounds(const PageBounds&) = delete;
  PageBounds& operator=(const PageBounds&) = delete;
  // Notes what the page held at most for trimMemoryAfterLargePages.
  ~PageBounds();

  // The most the page may hold, its text included; 0 for no limit.
  void limitBytes(size_t bytes) { byteLimit_ = bytes; }
  size_t byteLimit() const { return byteLimit_; }
  // The page ends with kPageTimedOut once `time` has passed since `start` (0 or less: no
  // deadline). A page started on a thread of a stopping host counts from the stop instead
  // when that is earlier (see countPageTimeFrom).
  void limitTime(std::chrono::milliseconds time, Clock::time_point start = Clock::now());
  std::optional<Clock::time_point> deadline() const { return deadline_; }

  // Counts `bytes` more as held by the page; raises 7 (内存不足) instead when that would
  // pass the limit, counting nothing.
  void charge(size_t bytes);
  // Takes back bytes a step charged and no longer holds.
  void release(size_t bytes) { charged_ -= bytes < charged_ ? bytes : charged_; }
  size_t charged() const { return charged_; }

  // True when `textBytes` of page text fit beside what is charged; notes the page's size.
  bool textFits(size_t textBytes);
  // Marks that a bound was hit; the page is on its error path from now on.
  void noteExceeded() { exceeded_ = true; }
  bool exceeded() const { return exceeded_; }

  // Raises kPageTimedOut (with timeText()) when the deadline has passed.
  void checkTime();
  bool pastDeadline() const { return deadline_ && Clock::now() >= *deadline_; }
  // "The page ran longer than 60 seconds and was stopped." for this page's limit.
  std::string timeText() const;

  // What the page held at most: charges and text together.
  size_t peak() const { return peak_; }

 private:
  size_t byteLimit_ = 0;
  size_t charged_ = 0;
  size_t peak_ = 0;
  bool exceeded_ = false;
  std::optional<Clock::time_point> deadline_;
  std::chrono::milliseconds time_{0};
};

// The bounds of the page running on this thread, or null outside a page.
PageBounds* currentPageBounds();

// Makes `bounds` the current bounds of this thread while it lives (null for none), and the
// earlier ones current again after.
class CurrentPageBounds {
 public:
  explicit CurrentPageBounds(PageBounds* bounds);
  ~CurrentPageBounds();
  CurrentPageBounds(const CurrentPageBounds&) = delete;
  CurrentPageBounds& operator=(const CurrentPageBounds&) = delete;

 private:
  PageBounds* previous_;
};

// The same on the current page's bounds; nothing outside a page.
void chargePage(size_t bytes);
void checkPageTime();

// Bytes a step holds while it runs (an image's pixels, the parsed drawing): charged to the
// current page on construction (raising as PageBounds::charge does) and given back when it
// ends. Nothing outside a page.
class HeldPageBytes {
 public:
  explicit HeldPageBytes(size_t bytes);
  ~HeldPageBytes();
  HeldPageBytes(const HeldPageBytes&) = delete;
  HeldPageBytes& operator=(const HeldPageBytes&) = delete;

 private:
  PageBounds* bounds_;
  size_t bytes_;
};

// For the threads of a host that is stopping: pages this thread starts from now on count their
// time from `stop`, so that every page ends within its time limit of the stop (nullopt:
// from their own start, as usual).
void countPageTimeFrom(std::optional<PageBounds::Clock::time_point> stop);

// A page that held more than this gives its freed memory back to the system once it is over.
inline constexpr size_t kTrimAfterPageBytes = size_t{16} << 20;

// The heap thresholds for a process that runs pages on many threads: a block of
// kOwnMappingBytes or more is mapped on its own and unmapped when freed, and a thread's heap
// gives back the free room at its top beyond kKeptTopBytes. glibc's own thresholds rise with
// the largest block freed (up to 32 MiB and twice that), so each page thread would keep what
// its largest page took; and malloc_trim never shrinks the top of a thread's heap.
inline constexpr size_t kOwnMappingBytes = size_t{4} << 20;
inline constexpr size_t kKeptTopBytes = size_t{2} << 20;
void setHeapThresholdsForPages();

// Gives the heap's free memory back to the system (malloc_trim) when a page that ended on
// this thread since the last call held kTrimAfterPageBytes or more; returns whether it did.
// For a thread that runs pages, between pages.
bool trimMemoryAfterLargePages();

}  // namespace orvo
