// Command dispatch and help of orvo-graph.
#include "app/cli.h"

#include <iostream>
#include <string_view>

#include "app/commands.h"
#include "app/migrate_commands.h"
#include "app/serve_command.h"
#include "platform/one_command_data.h"

namespace orvo {

namespace {

// Turns the words of the command line into one call: the first word picks the command, the rest go
// to its function, and that function's exit code becomes the program's. The argc/argv form builds
// the word list and passes it to the stream form, which makes the choice and writes to the two
// streams it is given. Help and version are answered here. The usage text and the chain of
// comparisons are separate, so a new command has to be added to both.
constexpr std::string_view kUsage =
    "usage: orvo-graph COMMAND [OPTIONS]\n"
    "\n"
    "Server-side chart component \"Orvo_Graph.Graph\" and its page host.\n"
    "\n"
    "commands:\n"
    "  init DIR    create an installation: an empty chart store and system.ini\n"
    "  import OLD DIR\n"
    "              build a new installation DIR from the folder OLD of an old one (Jet files)\n"
    "  convert-mdb FILE.mdb OUT\n"
    "              convert a Jet (.mdb) file into a new SQLite file\n"
    "  copy-store DIR CONN\n"
    "              copy the charts of DIR's store into a store on a database server\n"
    "  passwd DIR  set a new administrator password\n"
    "  render DIR ID\n"
    "              draw the chart ID to stdout as a visitor sees it, without a server\n"
    "  serve DIR   serve the installation over HTTP (console, chart and workbench pages)\n"
    "  help        show this text (also --help, -h)\n"
    "  version     print the component's version\n"
    "\n"
    "Run 'orvo-graph COMMAND --help' for the options of a command.\n";

bool isHelp(std::string_view word) { return word == "--help" || word == "-h" || word == "help"; }

}  // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    // A missing command counts as bad arguments: the text goes to err with code 2, while a request
    // for help gets it on out with code 0.
    err << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  if (isHelp(command)) {
    out << kUsage;
    return 0;
  }
  // The command's own name is dropped, so "render DIR 7" reaches renderCommand as the two words
  // DIR and 7.
  Args rest(args.begin() + 1, args.end());
  if (command == "init") return initCommand(rest, out, err);
  if (command == "passwd") return passwdCommand(rest, out, err);
  if (command == "render") return renderCommand(rest, out, err);
  if (command == "serve") return serveCommand(rest, out, err);
  if (command == "import") return importCommand(rest, out, err);
  if (command == "convert-mdb") return convertMdbCommand(rest, out, err);
  if (command == "copy-store") return copyStoreCommand(rest, out, err);
  if (command == "version" || command == "--version") {
    out << "orvo-graph " ORVO_VERSION "\n";  // the project's version (CMakeLists.txt)
    return 0;
  }
  err << "orvo-graph: unknown command '" << command << "'\n"
      << "Run 'orvo-graph --help' for the list of commands.\n";
  return 2;
}

int runCli(int argc, char** argv) {
  // argv[0] is the program's name; starting at argv + 1 makes args[0] the command.
  std::vector<std::string> args(argv + 1, argv + argc);
  // `render` reads one page's worth of data and exits: the data layer is set up for that, and
  // the sessions that only read are left for the exit to release.
  const bool oneShot = !args.empty() && args[0] == "render";
  // Tied to the word render here, so importCommand, which calls renderCommand directly for many
  // charts, runs without this set-up.
  if (oneShot) prepareDataForOneCommand();
  int code = runCli(args, std::cout, std::cerr);
  if (oneShot) leaveIdleDataSessionsToTheExit();
  return code;
}

}  // namespace orvo
