// Request fields with the host's key rules.
#include "platform/key_values.h"

#include "platform/text.h"

namespace orvo {

// Keeps the fields in the order they were added, duplicates included, and joins repeated ones only
// when they are read.
KeyValues::KeyValues(std::initializer_list<std::pair<std::string, std::string>> pairs)
    : entries_(pairs) {}

void KeyValues::add(std::string key, std::string value) {
  entries_.emplace_back(std::move(key), std::move(value));
}

std::string KeyValues::get(std::string_view key) const {
  std::string out;
  bool first = true;
  for (const auto& [k, v] : entries_) {
    if (!equalsNoCase(k, key)) continue;
    // Decided by `first`, not by `out` being empty, so the values "" and "b" read as ", b".
    if (!first) out += ", ";
    out += v;
    first = false;
  }
  return out;
}

bool KeyValues::contains(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (equalsNoCase(entry.first, key)) return true;
  }
  return false;
}

}  // namespace orvo
