// The commands of orvo-graph. Each takes the words after its name and returns the exit
// code: 0 done, 1 the command failed, 2 bad arguments.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvo {

using Args = std::vector<std::string>;

int initCommand(const Args& args, std::ostream& out, std::ostream& err);
// Sets a new administrator password in an installation's system.ini.
int passwdCommand(const Args& args, std::ostream& out, std::ostream& err);
// Copies the charts of an installation's store into a store on a database server.
int copyStoreCommand(const Args& args, std::ostream& out, std::ostream& err);
// Writes the page of one chart to `out`; 1 when an error left the page.
int renderCommand(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace orvo
