// An ordered collection of request fields: names without regard to case, a name given twice
// reads as "a, b", a missing name as empty text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo {

class KeyValues {
 public:
  KeyValues() = default;
  KeyValues(std::initializer_list<std::pair<std::string, std::string>> pairs);

  void add(std::string key, std::string value);
  // Makes room for `count` entries in all, so that adding them moves none.
  void reserve(size_t count) { entries_.reserve(count); }
  // Every value of the key joined by ", "; empty text when the key is missing.
  std::string get(std::string_view key) const;
  bool contains(std::string_view key) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace orvo
