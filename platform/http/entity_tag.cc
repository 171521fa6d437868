// Entity tags from a multiply-and-fold hash over the bytes; If-None-Match lists.
#include "platform/http/entity_tag.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace orvo {

std::string entityTag(std::string_view bytes) {
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t hash = 14695981039346656037ull;
  size_t at = 0;
  // Eight bytes a step: a multiply carries a bit only upwards, so each step also folds the
  // high half down.
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * kPrime;
    hash ^= hash >> 32;
  }
  for (; at < bytes.size(); ++at) hash = (hash ^ static_cast<unsigned char>(bytes[at])) * kPrime;
  hash ^= hash >> 29;
  char text[48];
  std::snprintf(text, sizeof text, "\"%016llx-%zx\"", static_cast<unsigned long long>(hash),
                bytes.size());
  return text;
}

bool matchesIfNoneMatch(std::string_view ifNoneMatch, std::string_view tag) {
  size_t start = 0;
  while (start <= ifNoneMatch.size()) {
    size_t comma = ifNoneMatch.find(',', start);
    std::string_view item = ifNoneMatch.substr(start, comma - start);
    size_t begin = item.find_first_not_of(" \t");
    size_t end = item.find_last_not_of(" \t");
    if (begin != std::string_view::npos) {
      item = item.substr(begin, end - begin + 1);
      if (item.starts_with("W/")) item.remove_prefix(2);
      if (item == "*" || item == tag) return true;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

}  // namespace orvo
