// Kept buffers for page texts. A page's text, once its answer has been sent or the page has
// been dropped, is handed back, and a later page of some size writes into that memory, already
// mapped and faulted in, instead of memory new from the system, which the kernel has to hand
// out, clear and, once freed, unmap again (with fresh memory for every page that was about a
// third of a 1,000-row chart's time: render_bench --heap=fresh, `_svg_vs_same_bytes/`).
//
// Bounded: a buffer is kept only while its room is between Limits::smallest and
// Limits::largestRoom and the text it held had no more than Limits::largest bytes written into
// it (what of a room is never written takes no memory; one very large page does not stay
// resident), the shared part keeps at most Limits::shared buffers, and each thread that takes
// from the pool keeps at most one more in a slot of its own, freed when the thread ends.
//
// Who owns a buffer when: take() hands it to the caller (a page's response), which owns it as
// any string; it moves on with the page's text (PageResult::body, the HTTP answer's body) to
// whoever sends it; giveBack() hands it to the pool, which owns it until a take() hands it on.
// The pool never holds a buffer that someone still uses, and take() empties what it hands on:
// no byte of one page's text reaches another page.
//
// Thread safety: take() and giveBack() may be called from any thread at once. A buffer handed
// back on a thread that takes from the pool goes to that thread's own slot while it is free,
// without a lock, and that thread's next take() looks there first: a page written and handed
// back on one thread (the benchmarks, `render`, a page converted to GBK on its worker) never
// locks. Any other buffer (one handed back on the HTTP host's I/O thread after sending) goes
// to the shared part, under a lock held for a scan of at most Limits::shared entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/thread_annotations.h"

namespace orvo {

class PageTextPool {
 public:
  struct Limits {
    size_t smallest = size_t{128} * 1024;   // less room is cheap from the heap
    size_t largest = size_t{16} << 20;      // bytes written: a 10,000-row chart page's 6 to 10 MB
    size_t largestRoom = size_t{32} << 20;  // such a page reserves up to 22 MB of room
    size_t shared = 4;                      // buffers in the shared part
  };
  // A buffer the pool hands on: an empty text with its room, and how many bytes of that room
  // its last user had written (known to be in memory).
  struct Kept {
    std::string text;
    size_t touched = 0;
  };

  PageTextPool() : PageTextPool(Limits{}) {}
  explicit PageTextPool(Limits limits);
  PageTextPool(const PageTextPool&) = delete;
  PageTextPool& operator=(const PageTextPool&) = delete;

  // The process's pool, which page responses take from and the hosts hand texts back to.
  static PageTextPool& process();

  // An empty buffer with room for at least `bytes`: this thread's own when its room is
  // enough, else the one with the least room enough of the shared part. Nothing when `bytes`
  // is outside the limits or no kept buffer has room enough (the caller makes its own).
  std::optional<Kept> take(size_t bytes);
  // Hands `text` back, with `touched`, how many bytes of its room were written (at least its
  // size is taken). Kept when its room and its touched bytes are within the limits and there
  // is a place for it (a full shared part drops its buffer of least room for one of more),
  // else freed.
  void giveBack(std::string text, size_t touched = 0);

  // What is kept now: buffers and their room in the shared part, and the room kept in the
  // calling thread's own slot.
  size_t sharedCount() const;
  size_t sharedRoom() const;
  size_t threadRoom() const;

 private:
  // True when `kept` holds a buffer (and not an empty string's inline room).
  bool holdsBuffer(const Kept& kept) const;
  // Puts `kept` in the shared part, or drops it or a buffer of less room when it is full.
  void keepShared(Kept kept);

  const uint64_t id_;  // which pool a thread's slot belongs to
  const Limits limits_;
  mutable Mutex mutex_;
  std::vector<Kept> shared_ GUARDED_BY(mutex_);
};

}  // namespace orvo
