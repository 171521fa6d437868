// Gradient names checked against their definitions.
#include "render/svg_gradient_names.h"

#include <algorithm>

namespace orvo {

namespace {

// The hash tried after `hash` when its name is taken by another definition.
uint64_t nextHash(uint64_t hash) { return hash * 0x9E3779B97F4A7C15ull + 1; }

}  // namespace

bool GradientNames::holds(const Slot& slot, const GradientKey& key) const {
  if (slot.directionSize != key.direction.size() || slot.fromSize != key.from.size() ||
      slot.toSize != key.to.size()) {
    return false;
  }
  const std::string_view stored(keys_.data() + slot.keyAt,
                                size_t{slot.directionSize} + slot.fromSize + slot.toSize);
  return stored.substr(0, slot.directionSize) == key.direction &&
         stored.substr(slot.directionSize, slot.fromSize) == key.from &&
         stored.substr(size_t{slot.directionSize} + slot.fromSize) == key.to;
}

void GradientNames::fill(Slot& slot, uint64_t hash, const GradientKey& key) {
  slot = Slot{hash,
              generation_,
              static_cast<uint32_t>(keys_.size()),
              static_cast<uint32_t>(key.direction.size()),
              static_cast<uint32_t>(key.from.size()),
              static_cast<uint32_t>(key.to.size())};
  keys_ += key.direction;
  keys_ += key.from;
  keys_ += key.to;
  ++count_;
}

GradientNames::Name GradientNames::name(uint64_t hash, const GradientKey& key) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (;;) {
    size_t i = hash & mask;
    while (slots_[i].generation == generation_ && slots_[i].hash != hash) i = (i + 1) & mask;
    Slot& slot = slots_[i];
    if (slot.generation != generation_) {
      fill(slot, hash, key);
      return {hash, true};
    }
    if (holds(slot, key)) return {hash, false};
    hash = nextHash(hash);  // the hash names another definition
  }
}

void GradientNames::prefetch(uint64_t hash) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void GradientNames::grow() {
  std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  const uint32_t filled = generation_;
  generation_ = 1;
  for (const Slot& slot : old) {
    if (slot.generation != filled) continue;
    // Moved as it is: the hashes of a table are distinct, so no slot meets its own hash.
    const size_t mask = slots_.size() - 1;
    size_t i = slot.hash & mask;
    while (slots_[i].generation == generation_) i = (i + 1) & mask;
    slots_[i] = slot;
    slots_[i].generation = generation_;
  }
}

void GradientNames::clear() {
  count_ = 0;
  keys_.clear();
  if (++generation_ != 0) return;
  // After 2^32 - 1 charts the generations start again from slots that count in none.
  std::fill(slots_.begin(), slots_.end(), Slot{});
  generation_ = 1;
}

}  // namespace orvo
