// The command line: help, unknown commands and exit codes.
#include "app/cli.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvo {
namespace {

struct CliRun {
  int code;
  std::string out, err;
};

// Calls runCli in the test's own process with string streams for output and error, so each stream
// can be checked apart.
CliRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = runCli(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(CommandLine, HelpListsTheCommands) {
  for (const char* word : {"--help", "-h", "help"}) {
    CliRun r = run({word});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("commands:"), std::string::npos);
  }
}

TEST(CommandLine, UnknownCommandIsRefusedClearly) {
  CliRun r = run({"frobnicate"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("unknown command 'frobnicate'"), std::string::npos);
  // An empty command line is refused with the same code as an unknown word, not answered as help
  // with 0.
  EXPECT_EQ(run({}).code, 2);
}

}  // namespace
}  // namespace orvo
