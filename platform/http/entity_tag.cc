// Entity tags from FNV-1a over the bytes; If-None-Match lists.
#include "platform/http/entity_tag.h"

#include <cstdint>
#include <cstdio>

namespace orvo {

std::string entityTag(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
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
