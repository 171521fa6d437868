// Runs and literals, their Huffman codes, the block header and the codes in the stream.
#include "images/deflate_runs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <queue>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The places looked at a step: up to kStep literals are written at once, and kWindow places
// show how far a run reaches.
constexpr size_t kStep = 16;
constexpr size_t kWindow = 32;

// Bit j set where data[j + 1] repeats data[j], for j in [0, kWindow); reads data[0, kWindow].
inline uint32_t repeatsAfter(const unsigned char* data) {
#if defined(__x86_64__)
  uint32_t mask = 0;
  for (size_t half = 0; half < kWindow; half += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + half));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + half + 1));
    mask |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next))) << half;
  }
  return mask;
#else
  uint32_t mask = 0;
  for (size_t j = 0; j < kWindow; ++j) mask |= uint32_t{data[j + 1] == data[j]} << j;
  return mask;
#endif
}

// The tokens of a stream and how often each occurs. Literals are counted in four tables by
// their place, so that a byte repeated a few places on does not wait for its own count.
class TokenList {
 public:
  // `tokens` has room for one token a byte of the data and kStep more.
  explicit TokenList(uint16_t* tokens) : next_(tokens) {}

  // `count` literals data[0, count), count <= kStep; reads data[0, kStep) and writes kStep
  // tokens, the rest undefined.
  void literals(const unsigned char* data, size_t count) {
    for (size_t j = 0; j < kStep; ++j) next_[j] = data[j];
    for (size_t j = 0; j < count; ++j) ++literals_[j & 3][data[j]];
    next_ += count;
  }
  void literal(unsigned char byte) {
    *next_++ = byte;
    ++literals_[0][byte];
  }
  // A run of `run` (>= 3) repeats: runs of 3 to 258, the last two of a long one split so that
  // neither is shorter than 3.
  void run(size_t run) {
    while (run >= kLongestRun + kShortestRun) {
      add(kRunToken + kLongestRun);
      run -= kLongestRun;
    }
    if (run > kLongestRun) {
      add(kRunToken + run - kShortestRun);
      run = kShortestRun;
    }
    add(kRunToken + run);
  }
  // The end of the tokens; adds their counts to `counts`.
  uint16_t* finish(std::array<uint32_t, kTokens>& counts) const {
    for (const auto& table : literals_) {
      for (size_t b = 0; b < 256; ++b) counts[b] += table[b];
    }
    for (size_t t = kRunToken; t < kTokens; ++t) counts[t] += runs_[t];
    return next_;
  }

 private:
  void add(size_t token) {
    *next_++ = static_cast<uint16_t>(token);
    ++runs_[token];
  }
  uint16_t* next_;
  std::array<std::array<uint32_t, 256>, 4> literals_{};
  std::array<uint32_t, kTokens> runs_{};
};

// From a literal at data[at]: its run of repeats when that is a run (3 or more), else the
// repeats as literals; returns the place after them.
size_t literalAndRepeats(const unsigned char* data, size_t at, size_t size, TokenList& list) {
  list.literal(data[at++]);
  if (at >= size || data[at] != data[at - 1]) return at;
  const size_t repeats = runFrom(data, at, size);
  if (repeats < kShortestRun) {
    for (size_t j = 0; j < repeats; ++j) list.literal(data[at + j]);
  } else {
    list.run(repeats);
  }
  return at + repeats;
}

// The literals from data[at] to the first that starts a run within kStep places, and the run
// after it, or kStep literals where none starts; returns the place after them. No run that
// started before `at` reaches it. A byte starts a run where the three after it repeat it (it
// is the first of its kind then: one before it that it repeats would start the run).
size_t literalsAndRun(const unsigned char* data, size_t at, size_t size, TokenList& list) {
  const uint32_t repeats = repeatsAfter(data + at);
  const uint32_t starts = repeats & (repeats >> 1) & (repeats >> 2);
  const auto first = static_cast<size_t>(__builtin_ctz(starts | (1u << kStep)));
  if (first == kStep) {
    list.literals(data + at, kStep);
    return at + kStep;
  }
  list.literals(data + at, first + 1);
  // The repeats in the window after the run's first byte, then beyond it when they fill it.
  size_t run = static_cast<size_t>(__builtin_ctzll(~(uint64_t{repeats} >> first)));
  const size_t from = at + first + 1;
  if (run == kWindow - first) run += runFrom(data, from + run, size);
  list.run(run);
  return from + run;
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

// Bits written least significant first into a buffer with room for them and 8 bytes more:
// each call stores the whole 64-bit buffer and moves on by the bytes it filled, so no branch
// depends on the data.
class BitWriter {
 public:
  explicit BitWriter(unsigned char* out) : start_(out), out_(out) {}
  // length <= 56.
  void put(uint32_t bits, uint32_t length) {
    bits_ |= static_cast<uint64_t>(bits) << count_;
    count_ += length;
    flush();
  }
  void put(Code code) { put(code.bits, code.length); }
  // Two codes of up to 28 bits each.
  void put(Code first, Code second) {
    bits_ |= static_cast<uint64_t>(first.bits) << count_;
    count_ += first.length;
    bits_ |= static_cast<uint64_t>(second.bits) << count_;
    count_ += second.length;
    flush();
  }
  // Writes what is left, the last byte padded with zeros; returns the bytes written.
  size_t finish() {
    if (count_ > 0) *out_++ = static_cast<unsigned char>(bits_);
    return static_cast<size_t>(out_ - start_);
  }

 private:
  // Stores the buffer, moves on by its whole bytes; fewer than 8 bits are left in it.
  void flush() {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out_, &bits_, 8);
    } else {
      for (int i = 0; i < 8; ++i) out_[i] = static_cast<unsigned char>(bits_ >> (8 * i));
    }
    out_ += count_ >> 3;
    bits_ >>= count_ & ~7u;
    count_ &= 7;
  }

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

// The stream of the tokens [first, last) counted in `tokenCounts`.
size_t writeStream(const uint16_t* first, const uint16_t* last,
                   const std::array<uint32_t, kTokens>& tokenCounts, unsigned char* out) {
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
  const uint16_t* t = first;
  for (; last - t >= 2; t += 2) bits.put(tokenCodes[t[0]], tokenCodes[t[1]]);
  if (t != last) bits.put(tokenCodes[*t]);
  bits.put(codes[kEndOfBlock]);
  return bits.finish();
}

}  // namespace

size_t deflateRunsBound(size_t size) { return size * 2 + 1024; }

size_t deflateRunsTokens(size_t size) { return size + kStep; }

size_t deflateRuns(const unsigned char* data, size_t size, uint16_t* tokens, unsigned char* out) {
  std::array<uint32_t, kTokens> counts{};
  TokenList list(tokens);
  size_t i = 0;
  while (i + kWindow < size) i = literalsAndRun(data, i, size, list);
  while (i < size) i = literalAndRepeats(data, i, size, list);
  return writeStream(tokens, list.finish(counts), counts, out);
}

size_t deflateRuns(const unsigned char* data, size_t size, std::vector<uint16_t>& tokens,
                   unsigned char* out) {
  tokens.resize(deflateRunsTokens(size));
  return deflateRuns(data, size, tokens.data(), out);
}

size_t deflateRunsPlain(const unsigned char* data, size_t size, std::vector<uint16_t>& tokens,
                        unsigned char* out) {
  tokens.resize(deflateRunsTokens(size));
  std::array<uint32_t, kTokens> counts{};
  TokenList list(tokens.data());
  for (size_t i = 0; i < size;) i = literalAndRepeats(data, i, size, list);
  return writeStream(tokens.data(), list.finish(counts), counts, out);
}

}  // namespace orvo
