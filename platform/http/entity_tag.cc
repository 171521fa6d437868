// Entity tags from a multiply-and-fold hash over the bytes; If-None-Match lists.
#include "platform/http/entity_tag.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace orvo {

namespace {

constexpr uint64_t kPrime = 1099511628211ull;

// One step of a lane: a multiply carries a bit only upwards, so each step also folds the
// high half down.
uint64_t mix(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * kPrime;
  return hash ^ (hash >> 32);
}

uint64_t wordAt(std::string_view bytes, size_t at) {
  uint64_t word = 0;
  std::memcpy(&word, bytes.data() + at, 8);
  return word;
}

}  // namespace

std::string entityTag(std::string_view bytes) {
  // Four lanes over 32-byte blocks, so that the multiplies of a block do not wait for each
  // other; each lane starts from its own seed, then the lanes fold into one hash in order.
  uint64_t lanes[4] = {14695981039346656037ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
                       0x165667b19e3779f9ull};
  size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32) {
    for (size_t lane = 0; lane < 4; ++lane)
      lanes[lane] = mix(lanes[lane], wordAt(bytes, at + 8 * lane));
  }
  uint64_t hash = lanes[0];
  for (size_t lane = 1; lane < 4; ++lane) hash = mix(hash, lanes[lane]);
  for (; at + 8 <= bytes.size(); at += 8) hash = mix(hash, wordAt(bytes, at));
  for (; at < bytes.size(); ++at) hash = (hash ^ static_cast<unsigned char>(bytes[at])) * kPrime;
  hash ^= hash >> 29;
  // "\"<hash as 16 hex digits>-<size in hex>\""
  char text[48] = "\"0000000000000000";
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, hash, 16).ptr;
  const auto count = static_cast<size_t>(end - digits);
  std::memcpy(text + 1 + 16 - count, digits, count);
  char* tail = text + 17;
  *tail++ = '-';
  tail = std::to_chars(tail, text + sizeof text, bytes.size(), 16).ptr;
  *tail++ = '"';
  return std::string(text, tail);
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
