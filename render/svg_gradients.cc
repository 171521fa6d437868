// A chart's gradient definitions, named by their hash and checked against their texts.
#include "render/svg_gradients.h"

#include <algorithm>
#include <charconv>

#include "render/svg_escape.h"

namespace orvo {

using namespace std::string_view_literals;

namespace {

// The hash tried after `hash` when its id names another definition: a full-period step, so
// every hash comes up before any comes again.
uint64_t nextHash(uint64_t hash) { return hash * 0x9E3779B97F4A7C15ull + 1; }

}  // namespace

namespace {

constexpr std::string_view kOpen = "<linearGradient id=\"";
constexpr std::string_view kFirstStop = "><stop offset=\"0\" stop-color=\"";
constexpr std::string_view kSecondStop = "\"/><stop offset=\"1\" stop-color=\"";
constexpr std::string_view kClose = "\"/></linearGradient>";

}  // namespace

void SvgGradients::appendDefinition(MarkupText& out, const GradientKey& key) const {
  out += kOpen;
  out += std::string_view(id_, idSize_);
  out += '"';
  out += key.direction;
  out += kFirstStop;
  appendXmlEscaped(out, key.from);
  out += kSecondStop;
  appendXmlEscaped(out, key.to);
  out += kClose;
}

void SvgGradients::setId(uint64_t hash) {
  auto [end, ec] = std::to_chars(id_ + 2, id_ + sizeof id_, hash, 16);
  idSize_ = static_cast<size_t>(end - id_);
}

bool SvgGradients::definedAt(uint32_t at, const GradientKey& key) {
  if (at == kUnknown) return false;
  // The definition is compared where it stands in text_; one still in the markup buffer is
  // moved there first.
  const size_t size = kOpen.size() + idSize_ + 1 + key.direction.size() + kFirstStop.size() +
                      xmlEscapedSize(key.from) + kSecondStop.size() + xmlEscapedSize(key.to) +
                      kClose.size();
  const bool pending = at + size > text_.size();
  if (pending) out_.settle();
  // The definition as appendDefinition writes it, piece by piece, the colours escaped. It
  // ends at its first "</linearGradient>" (its escaped texts hold no '<'), so one that
  // starts with the expected text is that text.
  std::string_view written = std::string_view(text_).substr(at);
  const auto literal = [&written](std::string_view piece) {
    if (!written.starts_with(piece)) return false;
    written.remove_prefix(piece.size());
    return true;
  };
  const auto escaped = [&written](std::string_view colour) {
    size_t length = 0;
    if (!startsWithXmlEscaped(written, colour, length)) return false;
    written.remove_prefix(length);
    return true;
  };
  const bool same = literal(kOpen) && literal({id_, idSize_}) && literal("\""sv) &&
                    literal(key.direction) && literal(kFirstStop) && escaped(key.from) &&
                    literal(kSecondStop) && escaped(key.to) && literal(kClose);
  if (pending) out_.start(text_);
  return same;
}

SvgGradients::Slot& SvgGradients::slotOf(uint64_t hash) {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].generation == generation_ && slots_[i].hash != hash) i = (i + 1) & mask;
  return slots_[i];
}

std::string_view SvgGradients::define(uint64_t hash, const GradientKey& key) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  for (;;) {
    Slot& slot = slotOf(hash);
    setId(hash);
    if (slot.generation != generation_) {
      if (!out_.started()) out_.start(text_);
      const size_t at = out_.size();
      slot = Slot{hash, generation_, at < kUnknown ? static_cast<uint32_t>(at) : kUnknown};
      ++count_;
      appendDefinition(out_, key);
      break;
    }
    if (definedAt(slot.at, key)) break;
    hash = nextHash(hash);  // the hash names another definition
  }
  return {id_, idSize_};
}

const std::string& SvgGradients::text() {
  out_.settle();
  return text_;
}

void SvgGradients::grow() {
  std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  const uint32_t filled = generation_;
  generation_ = 1;
  for (const Slot& slot : old) {
    if (slot.generation != filled) continue;
    Slot& moved = slotOf(slot.hash);  // the hashes of a table are distinct
    moved = slot;
    moved.generation = generation_;
  }
}

void SvgGradients::clear() {
  out_.abandon();
  text_.clear();
  count_ = 0;
  if (++generation_ != 0) return;
  // After 2^32 - 1 charts the generations start again from slots that count in none.
  std::fill(slots_.begin(), slots_.end(), Slot{});
  generation_ = 1;
}

void SvgGradients::release(size_t most) {
  if (text_.capacity() > most) std::string().swap(text_);
  if (slots_.capacity() * sizeof(Slot) > most) {
    std::vector<Slot>().swap(slots_);
    generation_ = 1;
  }
}

}  // namespace orvo
