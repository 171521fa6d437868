// The command line of orvo-graph: one function per command, chosen by the first word.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvo {

// Exit codes: 0 done, 1 the command failed, 2 bad arguments.
int runCli(int argc, char** argv);
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvo
