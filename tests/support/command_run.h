// Runs one orvo-graph command, or a whole command line, in the test's process and keeps what it
// printed; reads a file's bytes for checks of what a command wrote.
#pragma once

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"

namespace orvo::testing {

struct CommandResult {
  int code;
  std::string out, err;
};

// `command` is one of the commands of app/commands.h (initCommand, passwdCommand, ...).
template <typename Command>
CommandResult runCommand(Command command, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = command(args, out, err);
  return {code, out.str(), err.str()};
}

// A whole command line without the program's name ({"render", DIR, ID, ...}), dispatched as
// the program does it (runCli of app/cli.h).
inline CommandResult runCommandLine(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = runCli(args, out, err);
  return {code, out.str(), err.str()};
}

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace orvo::testing
