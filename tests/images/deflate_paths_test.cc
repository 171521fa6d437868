// The deflate stream's fast tokenising against the plain one, byte for byte: runs that start,
// end and reach just across the places it looks at a step, runs of two and three (literals)
// beside runs of four, and runs longer than one token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/deflate_runs.h"

namespace orvo {
namespace {

std::vector<unsigned char> streamOf(const std::string& data, bool plain) {
  std::vector<uint16_t> tokens;
  std::vector<unsigned char> out(deflateRunsBound(data.size()));
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  out.resize(plain ? deflateRunsPlain(bytes, data.size(), tokens, out.data())
                   : deflateRuns(bytes, data.size(), tokens, out.data()));
  return out;
}

TEST(DeflateRuns, TheFastPathWritesThePlainPathsStream) {
  std::vector<std::string> cases;
  // Every run length from 1 to 70 after every offset from 0 to 40, between literals.
  for (size_t offset = 0; offset <= 40; ++offset) {
    std::string data;
    for (size_t run = 1; run <= 70; ++run) {
      for (size_t i = 0; i < offset; ++i) data += static_cast<char>('a' + (i + run) % 26);
      data += std::string(run, static_cast<char>(run));
    }
    cases.push_back(data);
  }
  uint32_t seed = 7;
  std::string mixed;  // runs of random lengths, long ones included, of few byte values
  while (mixed.size() < 300000) {
    seed = seed * 1103515245u + 12345u;
    const size_t run = seed >> 28 == 0 ? (seed >> 8) % 2000 : (seed >> 8) % 6;
    mixed += std::string(run + 1, static_cast<char>(seed >> 20 & 3));
  }
  cases.push_back(mixed);
  cases.push_back(std::string(100000, 'z') + "y");
  cases.push_back("ab" + std::string(33, 'c'));
  for (const std::string& data : cases) {
    const std::vector<unsigned char> fast = streamOf(data, false);
    EXPECT_TRUE(fast == streamOf(data, true)) << data.size() << " bytes";
  }
}

}  // namespace
}  // namespace orvo
