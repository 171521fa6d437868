// orvo-graph init DIR [--password PW]: a new installation with an empty chart store.
#include <filesystem>
#include <ostream>

#include "app/commands.h"
#include "app/demo.h"
#include "app/installation.h"

namespace orvo {

namespace {

constexpr const char* kInitUsage =
    "usage: orvo-graph init DIR [--demo] [--password PW]\n"
    "\n"
    "Creates the installation folder DIR (if needed) with an empty chart store orvo.mdb and\n"
    "the settings file system.ini (GBK). Without --password a random administrator password\n"
    "is generated and printed once. Existing files are never overwritten: when DIR already\n"
    "holds orvo.mdb or system.ini, nothing is changed.\n"
    "\n"
    "  --demo         also add demo.db, a sample data source, and one sample chart of every\n"
    "                 kind (bars, horizontal bars, pie with legend, pie with leaders, lines)\n"
    "  --password PW  the administrator password (default: a random one, printed once)\n";

}  // namespace

int initCommand(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder, password;
  bool passwordGiven = false, demo = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--help" || word == "-h") {
      out << kInitUsage;
      return 0;
    } else if (word == "--demo") {
      demo = true;
    } else if (word == "--password") {
      if (i + 1 >= args.size()) {
        err << "orvo-graph init: --password needs a value\n";
        return 2;
      }
      password = args[++i];
      passwordGiven = true;
    } else if (word.starts_with("--")) {
      err << "orvo-graph init: unknown option '" << word << "'\n" << kInitUsage;
      return 2;
    } else if (folder.empty()) {
      folder = word;
    } else {
      err << "orvo-graph init: unexpected argument '" << word << "'\n" << kInitUsage;
      return 2;
    }
  }
  if (folder.empty()) {
    err << "orvo-graph init: the installation folder DIR is missing\n" << kInitUsage;
    return 2;
  }
  if (passwordGiven) {
    if (std::string problem = passwordProblem(password); !problem.empty()) {
      err << "orvo-graph init: " << problem << "\n";
      return 2;
    }
  } else {
    password = randomPassword();
  }
  if (demo && std::filesystem::exists(std::filesystem::symlink_status(folder + "/demo.db"))) {
    err << "orvo-graph init: " << folder << "/demo.db already exists; nothing was changed\n";
    return 1;
  }
  InstallResult result = createInstallation(folder, password);
  if (!result.ok) {
    err << "orvo-graph init: " << result.message << "\n";
    return 1;
  }
  if (demo) {
    if (std::string error = addDemo(folder); !error.empty()) {
      err << "orvo-graph init: " << error << "\n";
      return 1;
    }
  }
  out << "Created the installation " << folder
      << (demo ? " (orvo.mdb with sample charts, system.ini, demo.db).\n"
               : " (orvo.mdb, system.ini).\n");
  if (!passwordGiven) {
    out << "Administrator password (shown only now, kept in " << folder
        << "/system.ini): " << password << "\n";
  }
  return 0;
}

}  // namespace orvo
