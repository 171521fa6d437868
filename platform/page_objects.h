// The page's intrinsic objects every host builds: a request over field collections, a response
// that keeps the whole page text, and value stores for sessions and the application. The HTTP
// host fills them from its requests; tests and `orvo-graph render` fill them by hand.
// Thread safety: a request and a response belong to one page; the value stores (sessions,
// the application) may be shared between threads.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/key_values.h"
#include "platform/page_bounds.h"

namespace orvo {

class PageRequest : public Request {
 public:
  PageRequest(KeyValues query = {}, KeyValues form = {}, KeyValues serverVariables = {});

  std::string item(std::string_view key) const override;
  std::string queryString(std::string_view key) const override;
  std::string form(std::string_view key) const override;
  std::string serverVariables(std::string_view key) const override;
  bool contains(std::string_view key) const override;

 private:
  KeyValues query_;
  KeyValues form_;
  KeyValues serverVariables_;
};

// Buffers the whole page, up to an optional limit. A page text that needs a large room takes a
// kept buffer from the process's page-text pool (platform/page_text_pool.h) when one has room
// enough, and hands its buffer back when the response goes with the text still in it (a page
// dropped); a text taken with takeBody() is the taker's, who may hand it back once it is sent.
// A page text of 128 KiB or more of room has that room faulted in ahead of its end in steps of
// 256 KiB (one madvise each) instead of one page fault per 4 KiB as it is first written, and the
// whole 2 MiB stretches of its room are offered to the kernel as transparent huge pages; the
// contents are the same.
//
// The text counts against page bounds (platform/page_bounds.h): the response's own, or those
// of the page it belongs to (bound()), beside what that page has read and built. As the text
// grows the page's deadline is looked at too (every 64 KiB, until a bound has been hit), so
// that drawing a chart is bounded in time as well as in size.
class PageResponse : public Response {
 public:
  // Room kept beyond the limit for the error message of a page that handles the error.
  static constexpr size_t kErrorReserve = PageBounds::kErrorReserve;

  PageResponse() = default;
  ~PageResponse() override;
  PageResponse(const PageResponse&) = delete;
  PageResponse& operator=(const PageResponse&) = delete;

  // Output beyond `bytes` (0: no limit; with bound(), the limit of the page's bounds) is
  // refused: the write that would cross it is dropped and raises 7 (内存不足); later writes
  // may add up to kErrorReserve bytes beyond the limit, so that a page can still write its
  // error message, and raise again past that.
  void limit(size_t bytes) { bounds_->limitBytes(bytes); }
  // Makes the text count against `bounds` (which must outlive the response) instead of the
  // response's own; null goes back to its own.
  void bound(PageBounds* bounds) { bounds_ = bounds ? bounds : &ownBounds_; }
  void write(std::string_view text) override;
  // Appending in place (Response::appendText): the page text itself. endAppend applies the
  // limit as write() does: an element that crosses it is taken back whole and raises 7; once
  // the page has ended the element is taken back. The text is kept until the page ends, so
  // holding it changes nothing.
  std::string& appendText() override { return body_; }
  void endAppend(size_t start) override {
    if (ended_) {
      truncateTo(start);
      return;
    }
    if (!bounds_->textFits(body_.size())) refuse(start);
    if (body_.size() >= clockMark_) watchClock(start);
    if (body_.size() > faultedIn_ || body_.data() != faultedText_) faultIn(0);
  }
  void holdAppended() override {}
  void releaseAppended() override {}
  // Inserts `texts` at `at` (no further than the text's end), moving the bytes after it once
  // for all of them. The room is made exactly (not doubled) when the text has too little. The
  // limit applies as in endAppend: an insertion that would cross it takes the text back to
  // `at` and raises 7. Nothing once the page has ended.
  using Response::insert;
  void insert(size_t at, std::span<const std::string_view> texts) override;
  // Nothing once the page has ended.
  void truncate(size_t size) override {
    if (!ended_) truncateTo(size);
  }
  void reserve(size_t bytes) override;
  void setStatus(int status) override;
  void setContentType(std::string_view contentType) override;
  void end() override { ended_ = true; }
  bool ended() const override { return ended_; }
  void appendToLog(std::string_view line) override { logLines_.emplace_back(line); }

  const std::string& body() const { return body_; }
  int status() const { return status_; }
  const std::string& contentType() const { return contentType_; }
  std::string takeBody() { return std::move(body_); }
  std::vector<std::string> takeLogLines() { return std::move(logLines_); }

 private:
  void truncateTo(size_t size) {
    if (size < body_.size()) body_.resize(size);
  }
  // Gives the text room for `bytes` in all: a kept buffer from the pool when one has room
  // enough (the text so far copied into it), else its own grown to that room.
  void makeRoom(size_t bytes);
  // Takes the text back to `start` and raises 7 (the limit was crossed).
  [[noreturn]] void refuse(size_t start);
  // Looks at the page's deadline (the text has grown by a step since the last look); past
  // it, takes the text back to `start` and raises.
  void watchClock(size_t start);
  // Faults in the room from the end of what is faulted in to `bytes` past the text's end and
  // a step beyond, when the room is large enough to be worth it.
  void faultIn(size_t bytes);
  // Asks for huge pages over the whole 2 MiB stretches of the room past the text's end.
  void adviseHugePages();

  const char* faultedText_ = nullptr;  // the buffer faultedIn_ counts in
  size_t faultedIn_ = 0;               // its bytes known to be faulted in

  std::string body_;
  int status_ = 200;
  std::string contentType_;  // "" for the host's HTML page
  bool ended_ = false;
  std::vector<std::string> logLines_;
  PageBounds ownBounds_;
  PageBounds* bounds_ = &ownBounds_;
  size_t clockMark_ = 0;  // the text size at which the deadline is looked at next
};

// Values by key without regard to case. Safe to share between threads.
class SharedValueStore {
 public:
  Variant get(std::string_view key) const;
  void set(std::string_view key, Variant value);
  void clear();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Variant> values_;  // by lower-cased key
};

class PageSession : public Session {
 public:
  Variant get(std::string_view key) const override { return store_.get(key); }
  void set(std::string_view key, Variant value) override { store_.set(key, std::move(value)); }
  void renewId() override { renewRequested_ = true; }

  // True once when a page asked for a new id since the last call; the host then moves the
  // session to a new id.
  bool takeRenewRequest() { return renewRequested_.exchange(false); }

 private:
  SharedValueStore store_;
  std::atomic<bool> renewRequested_ = false;
};

class PageApplication : public Application {
 public:
  Variant get(std::string_view key) const override { return store_.get(key); }
  void set(std::string_view key, Variant value) override { store_.set(key, std::move(value)); }

 private:
  SharedValueStore store_;
};

}  // namespace orvo
