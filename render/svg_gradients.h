// SvgGradients: one chart's gradient definitions (<linearGradient> elements, one after the
// other) and their ids. A definition is named "og" and a 64-bit hash of its texts in hex,
// which the caller works out; when that hash already names another definition of the chart
// (the two definitions' texts are compared), the next free hash is taken instead. So two
// different definitions of a chart never share an id, equal ones always do, and equal
// definitions in two charts of one page get the same id unless one chart had to move it
// (which takes two different definitions of equal 64-bit hash).
//
// One per writer; not to be used from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/markup_text.h"

namespace orvo {

// The texts that define a gradient: its direction's attributes (` x1="0.5" ...`) and the
// colours at its start and end, as given (they are written escaped).
struct GradientKey {
  std::string_view direction;
  std::string_view from;
  std::string_view to;
};

class SvgGradients {
 public:
  SvgGradients() = default;
  SvgGradients(const SvgGradients&) = delete;
  SvgGradients& operator=(const SvgGradients&) = delete;

  // The id of the gradient `key`, whose name hash is `hash`; its definition is appended on
  // first use. The view lives until the next call.
  std::string_view define(uint64_t hash, const GradientKey& key);
  // The definitions so far, one after the other.
  const std::string& text();
  // Forgets every definition, for the next chart (the room is kept).
  void clear();
  // Gives back the room of the text and of the id table when either holds more than `most`
  // bytes (call after clear()).
  void release(size_t most);

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t generation = 0;  // the table's generation when the slot was filled; 0: never
    uint32_t at = 0;          // where its definition starts in text_ (kUnknown: too far in)
  };
  static constexpr uint32_t kUnknown = UINT32_MAX;

  // The slot of `hash`: the one that holds it, else the empty one where it goes.
  Slot& slotOf(uint64_t hash);
  void setId(uint64_t hash);
  // Appends the definition of `key` named id_ to `out`.
  void appendDefinition(MarkupText& out, const GradientKey& key) const;
  // Whether the definition at `at` is that of `key` named id_.
  bool definedAt(uint32_t at, const GradientKey& key);
  void grow();

  std::vector<Slot> slots_;  // open addressing, a power of two long
  size_t count_ = 0;
  // A slot counts only in the generation that filled it, so clearing the table costs the same
  // however large an earlier chart made it (a 10-row chart after a 10,000-row one would clear
  // 512 KiB of slots, more than it writes).
  uint32_t generation_ = 1;
  std::string text_;
  MarkupText out_;  // appending to text_, kept open for the whole chart
  char id_[20] = "og";
  size_t idSize_ = 2;
};

}  // namespace orvo
