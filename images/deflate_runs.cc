// Runs and literals, their Huffman codes, the block header and the codes in the stream.
#include "images/deflate_runs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>

namespace orvo {

namespace {

constexpr size_t kShortestRun = 3;
constexpr size_t kLongestRun = 258;
// A token below 256 is a literal; 256 + n a run of n.
constexpr uint16_t kRunToken = 256;
constexpr size_t kEndOfBlock = 256;
constexpr size_t kSymbols = 286;       // literals, end of block and the 29 length symbols
constexpr size_t kLengthSymbols = 19;  // the alphabet of the code lengths
constexpr size_t kTokens = kRunToken + kLongestRun + 1;
constexpr int kLongestCode = 15;
constexpr int kLongestLengthCode = 7;
// The order in which the block header gives the code lengths' own code lengths.
constexpr std::array<uint8_t, kLengthSymbols> kLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

// How many bytes from `at` repeat data[at - 1], up to `end`.
size_t runFrom(const unsigned char* data, size_t at, size_t end) {
  const unsigned char b = data[at - 1];
  const uint64_t pattern = 0x0101010101010101ull * b;
  size_t i = at;
  while (i + 8 <= end) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    const uint64_t differs = word ^ pattern;
    // The first differing byte in memory order (little-endian hosts: the lowest).
    if (differs != 0) return i - at + static_cast<size_t>(__builtin_ctzll(differs) / 8);
    i += 8;
  }
  while (i < end && data[i] == b) ++i;
  return i - at;
}

// The data as literals and runs: every byte a literal, then what repeats it as runs of 3 to
// 258 (the last two of a long run split so that neither is shorter than 3). `tokens` has room
// for one token a byte; returns the end of the tokens written. `counts` counts each token.
uint16_t* tokenise(const unsigned char* data, size_t size, uint16_t* tokens,
                   std::array<uint32_t, kTokens>& counts) {
  size_t i = 0;
  const auto emit = [&](size_t token) {
    *tokens++ = static_cast<uint16_t>(token);
    ++counts[token];
  };
  while (i < size) {
    emit(data[i++]);
    // Most bytes of a picture's rows are not followed by the same.
    if (i >= size || data[i] != data[i - 1]) continue;
    size_t run = runFrom(data, i, size);
    if (run < kShortestRun) continue;
    i += run;
    while (run >= kLongestRun + kShortestRun) {
      emit(kRunToken + kLongestRun);
      run -= kLongestRun;
    }
    if (run > kLongestRun) {
      emit(kRunToken + run - kShortestRun);
      run = kShortestRun;
    }
    emit(kRunToken + run);
  }
  return tokens;
}

// The length symbol of a run (257 to 285) with its extra bits.
struct LengthCode {
  uint16_t symbol;
  uint8_t extraBits;
  uint16_t extra;
};

const std::array<LengthCode, kLongestRun + 1>& lengthCodes() {
  static const std::array<LengthCode, kLongestRun + 1> codes = [] {
    static constexpr uint16_t kBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr uint8_t kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, kLongestRun + 1> c{};
    for (size_t length = kShortestRun; length <= kLongestRun; ++length) {
      size_t s = 28;
      while (kBase[s] > length) --s;
      c[length] = {static_cast<uint16_t>(257 + s), kExtra[s],
                   static_cast<uint16_t>(length - kBase[s])};
    }
    return c;
  }();
  return codes;
}

// Code lengths of a Huffman code for `counts`, none longer than `longest`: a symbol that
// occurs gets a length, the others 0 (but for a lone symbol, see below).
template <size_t N>
std::array<uint8_t, N> codeLengths(std::array<uint32_t, N> counts, int longest) {
  for (;;) {
    // Nodes: the symbols, then the inner nodes; parent links give each leaf's depth.
    std::vector<uint32_t> weight(counts.begin(), counts.end());
    std::vector<int> parent(N, -1);
    using Item = std::pair<uint32_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (size_t s = 0; s < N; ++s) {
      if (counts[s] > 0) queue.push({counts[s], static_cast<int>(s)});
    }
    std::array<uint8_t, N> lengths{};
    if (queue.size() == 1) {
      // A code of one symbol is incomplete, which the header's own code may not be: a second
      // code of one bit that is never used completes it.
      const auto only = static_cast<size_t>(queue.top().second);
      lengths[only] = 1;
      lengths[only == 0 ? 1 : 0] = 1;
      return lengths;
    }
    while (queue.size() > 1) {
      const Item a = queue.top();
      queue.pop();
      const Item b = queue.top();
      queue.pop();
      const int node = static_cast<int>(weight.size());
      weight.push_back(a.first + b.first);
      parent.push_back(-1);
      parent[static_cast<size_t>(a.second)] = node;
      parent[static_cast<size_t>(b.second)] = node;
      queue.push({a.first + b.first, node});
    }
    int deepest = 0;
    for (size_t s = 0; s < N; ++s) {
      if (counts[s] == 0) continue;
      int depth = 0;
      for (int n = parent[s]; n >= 0; n = parent[static_cast<size_t>(n)]) ++depth;
      lengths[s] = static_cast<uint8_t>(std::min(depth, 255));
      deepest = std::max(deepest, depth);
    }
    if (deepest <= longest) return lengths;
    // Too deep: flatten the counts and build again.
    for (uint32_t& c : counts) c = c == 0 ? 0 : c / 2 + 1;
  }
}

// A code in the stream: its bits in writing order (least significant first) and how many.
struct Code {
  uint32_t bits = 0;
  uint32_t length = 0;
};

uint32_t reversed(uint32_t code, uint32_t length) {
  uint32_t out = 0;
  for (uint32_t i = 0; i < length; ++i) out |= ((code >> i) & 1) << (length - 1 - i);
  return out;
}

// The canonical codes of `lengths` (RFC 1951, 3.2.2).
template <size_t N>
std::array<Code, N> canonicalCodes(const std::array<uint8_t, N>& lengths) {
  std::array<uint32_t, kLongestCode + 2> perLength{};
  for (uint8_t l : lengths) ++perLength[l];
  perLength[0] = 0;
  std::array<uint32_t, kLongestCode + 2> next{};
  uint32_t code = 0;
  for (size_t bits = 1; bits <= kLongestCode; ++bits) {
    code = (code + perLength[bits - 1]) << 1;
    next[bits] = code;
  }
  std::array<Code, N> codes{};
  for (size_t s = 0; s < N; ++s) {
    if (lengths[s] != 0) codes[s] = {reversed(next[lengths[s]]++, lengths[s]), lengths[s]};
  }
  return codes;
}

// Bits written least significant first into a buffer with room for them.
class BitWriter {
 public:
  explicit BitWriter(unsigned char* out) : start_(out), out_(out) {}
  void put(uint32_t bits, uint32_t length) {
    bits_ |= static_cast<uint64_t>(bits) << count_;
    count_ += length;
    if (count_ >= 32) {
      for (int i = 0; i < 4; ++i) out_[i] = static_cast<unsigned char>(bits_ >> (8 * i));
      out_ += 4;
      bits_ >>= 32;
      count_ -= 32;
    }
  }
  void put(Code code) { put(code.bits, code.length); }
  // Writes what is left, the last byte padded with zeros; returns the bytes written.
  size_t finish() {
    while (count_ > 0) {
      *out_++ = static_cast<unsigned char>(bits_);
      bits_ >>= 8;
      count_ = count_ > 8 ? count_ - 8 : 0;
    }
    return static_cast<size_t>(out_ - start_);
  }

 private:
  unsigned char* start_;
  unsigned char* out_;
  uint64_t bits_ = 0;
  uint32_t count_ = 0;
};

// A code length symbol of the block header (0 to 18) with its extra bits.
struct LengthItem {
  uint8_t symbol;
  uint8_t extra;
};

// The code lengths as the header gives them: zeros in runs (17, 18), a length repeated (16).
std::vector<LengthItem> runLengthCoded(const std::vector<uint8_t>& lengths) {
  std::vector<LengthItem> items;
  for (size_t i = 0; i < lengths.size();) {
    const uint8_t l = lengths[i];
    size_t same = 1;
    while (i + same < lengths.size() && lengths[i + same] == l) ++same;
    size_t left = same;
    if (l == 0) {
      for (; left >= 11; left -= std::min<size_t>(left, 138)) {
        items.push_back({18, static_cast<uint8_t>(std::min<size_t>(left, 138) - 11)});
      }
      if (left >= 3) items.push_back({17, static_cast<uint8_t>(left - 3)}), left = 0;
    } else {
      items.push_back({l, 0});
      --left;
      for (; left >= 3; left -= std::min<size_t>(left, 6)) {
        items.push_back({16, static_cast<uint8_t>(std::min<size_t>(left, 6) - 3)});
      }
    }
    for (; left > 0; --left) items.push_back({l, 0});
    i += same;
  }
  return items;
}

// The extra bits of each code length symbol.
uint32_t extraBitsOf(uint8_t symbol) {
  return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

// The dynamic block's header: the last block, its literal/length code, one distance code.
void writeHeader(BitWriter& bits, const std::array<uint8_t, kSymbols>& lengths) {
  size_t literalCodes = kSymbols;
  while (literalCodes > kEndOfBlock + 1 && lengths[literalCodes - 1] == 0) --literalCodes;
  std::vector<uint8_t> all(lengths.begin(), lengths.begin() + static_cast<ptrdiff_t>(literalCodes));
  all.push_back(1);  // distance code 0 (distance 1), one bit
  const std::vector<LengthItem> items = runLengthCoded(all);
  std::array<uint32_t, kLengthSymbols> counts{};
  for (const LengthItem& item : items) ++counts[item.symbol];
  const std::array<uint8_t, kLengthSymbols> lengthLengths = codeLengths(counts, kLongestLengthCode);
  const std::array<Code, kLengthSymbols> lengthCodes = canonicalCodes(lengthLengths);
  size_t given = kLengthSymbols;
  while (given > 4 && lengthLengths[kLengthOrder[given - 1]] == 0) --given;
  bits.put(0b101, 3);  // the last block, dynamic codes
  bits.put(static_cast<uint32_t>(literalCodes - 257), 5);
  bits.put(0, 5);  // one distance code
  bits.put(static_cast<uint32_t>(given - 4), 4);
  for (size_t i = 0; i < given; ++i) bits.put(lengthLengths[kLengthOrder[i]], 3);
  for (const LengthItem& item : items) {
    bits.put(lengthCodes[item.symbol]);
    bits.put(item.extra, extraBitsOf(item.symbol));
  }
}

}  // namespace

size_t deflateRunsBound(size_t size) { return size * 2 + 1024; }

size_t deflateRuns(const unsigned char* data, size_t size, std::vector<uint16_t>& tokens,
                   unsigned char* out) {
  tokens.resize(size);
  std::array<uint32_t, kTokens> tokenCounts{};
  const uint16_t* const first = tokens.data();
  const uint16_t* const last = tokenise(data, size, tokens.data(), tokenCounts);
  const auto& lengthCode = lengthCodes();
  std::array<uint32_t, kSymbols> counts{};
  for (size_t t = 0; t < kTokens; ++t) {
    if (tokenCounts[t] == 0) continue;
    counts[t < kRunToken ? t : lengthCode[t - kRunToken].symbol] += tokenCounts[t];
  }
  counts[kEndOfBlock] = 1;
  const std::array<uint8_t, kSymbols> lengths = codeLengths(counts, kLongestCode);
  const std::array<Code, kSymbols> codes = canonicalCodes(lengths);
  // Every token's code: a literal's, or a run's length symbol, its extra bits, then distance
  // code 0 (one zero bit).
  std::array<Code, kTokens> tokenCodes{};
  std::copy(codes.begin(), codes.begin() + kRunToken, tokenCodes.begin());
  for (size_t n = kShortestRun; n <= kLongestRun; ++n) {
    const LengthCode& l = lengthCode[n];
    const Code& symbol = codes[l.symbol];
    if (symbol.length == 0) continue;
    tokenCodes[kRunToken + n] = {symbol.bits | (static_cast<uint32_t>(l.extra) << symbol.length),
                                 symbol.length + l.extraBits + 1};
  }
  BitWriter bits(out);
  writeHeader(bits, lengths);
  for (const uint16_t* t = first; t != last; ++t) bits.put(tokenCodes[*t]);
  bits.put(codes[kEndOfBlock]);
  return bits.finish();
}

}  // namespace orvo
