// The commands that bring Jet (.mdb) files over: convert-mdb (one file) and import (an
// installation). Same contract as the commands of app/commands.h.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/commands.h"

namespace orvo {

// Converts one Jet file into a new SQLite file marked as converted.
int convertMdbCommand(const Args& args, std::ostream& out, std::ostream& err);
// Builds a new installation from the folder of an existing one.
int importCommand(const Args& args, std::ostream& out, std::ostream& err);

// Why `name` cannot be the --jet3-charset (not an iconv name of this system), or "".
std::string jet3CharsetProblem(const std::string& name);

}  // namespace orvo
