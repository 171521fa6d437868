// GradientNames: the names of one chart's gradient definitions. A definition is named by a
// 64-bit hash of its texts (direction, first and second colour), which the caller works out;
// the set keeps each name's definition, so that a second, different definition whose hash is
// already taken is given the next free one instead: two different definitions of a chart never
// share a name, and equal ones always do.
//
// Equal definitions in two charts of one page get the same name as long as neither chart has
// had to move one of its names (which takes two different definitions of equal 64-bit hash).
//
// One per writer; not to be used from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// The texts that define a gradient, as it is written.
struct GradientKey {
  std::string_view direction;
  std::string_view from;
  std::string_view to;
};

class GradientNames {
 public:
  struct Name {
    uint64_t hash;  // the name's hash: `hash` as given, or the next free one
    bool isNew;     // true the first time the chart names this definition
  };

  // The name of `key`, whose hash is `hash`.
  Name name(uint64_t hash, const GradientKey& key);
  // Starts loading the slot `hash` is looked up in first (a hint; nothing changes).
  void prefetch(uint64_t hash) const;
  // Forgets every name, for the next chart.
  void clear();

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t generation = 0;  // the set's generation when the slot was filled; 0: never
    uint32_t keyAt = 0;       // where its key's texts start in keys_, one after the other
    uint32_t directionSize = 0, fromSize = 0, toSize = 0;
  };
  bool holds(const Slot& slot, const GradientKey& key) const;
  void fill(Slot& slot, uint64_t hash, const GradientKey& key);
  void grow();

  std::vector<Slot> slots_;  // open addressing, a power of two long
  size_t count_ = 0;
  // A slot counts only in the generation that filled it, so clearing the set costs the same
  // however large an earlier chart made its table.
  uint32_t generation_ = 1;
  std::string keys_;  // the keys of the slots of this generation
};

}  // namespace orvo
