// The command line: help, unknown commands and exit codes.
#include "app/cli.h"

#include <gtest/gtest.h>

#include "tests/support/command_run.h"

namespace orvo {
namespace {

using testing::CommandResult;
using testing::runCommandLine;

// Each of the three spellings must succeed with exit code 0 and put the list on standard output,
// not on the error stream.
TEST(CommandLine, HelpListsTheCommands) {
  for (const char* word : {"--help", "-h", "help"}) {
    CommandResult r = runCommandLine({word});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("commands:"), std::string::npos);
  }
}

TEST(CommandLine, UnknownCommandIsRefusedClearly) {
  CommandResult r = runCommandLine({"frobnicate"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("unknown command 'frobnicate'"), std::string::npos);
  // An empty command line also ends with code 2; its message is not checked.
  EXPECT_EQ(runCommandLine({}).code, 2);
}

}  // namespace
}  // namespace orvo
