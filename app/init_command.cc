// orvo-graph init DIR [--demo] [--password PW]: a new installation with an empty chart store.
#include <filesystem>
#include <ostream>

#include "app/commands.h"
#include "app/demo.h"
#include "app/installation.h"
#include "app/options.h"

namespace orvo {

namespace {

const CommandSpec& initSpec() {
  static const CommandSpec spec{
      "init",
      {{"DIR", "the installation folder"}},
      {{"--demo", "",
        "also add demo.db, a sample data source, and one sample chart of every\n"
        "kind (bars, horizontal bars, pie with legend, pie with leaders, lines)"},
       {"--password", "PW", "the administrator password (default: a random one, printed once)"}},
      "Creates the installation folder DIR (if needed) with an empty chart store orvo.mdb and\n"
      "the settings file system.ini (GBK). Without --password a random administrator password\n"
      "is generated and printed once. system.ini sets markup=auto: charts are drawn in VML for\n"
      "Internet Explorer 9 and older and in SVG for every other browser. Existing files are\n"
      "never overwritten: when DIR already holds orvo.mdb or system.ini, nothing is changed.\n"};
  return spec;
}

// Creates the installation and, with `demo`, its demo data; "" when done, else why not.
std::string install(const std::string& folder, const std::string& password, bool demo) {
  if (demo && std::filesystem::exists(std::filesystem::symlink_status(folder + "/demo.db"))) {
    return folder + "/demo.db already exists; nothing was changed";
  }
  // New installations draw charts for every browser: VML for old Internet Explorer only.
  InstallResult result =
      createInstallation(folder, password, PasswordStorage::kHashed, "auto", kInitForbiddenWords);
  if (!result.ok) return result.message;
  return demo ? addDemo(folder) : "";
}

}  // namespace

int initCommand(const Args& words, std::ostream& out, std::ostream& err) {
  ParsedArgs args = parseArgs(initSpec(), words);
  if (auto answered = answerHelpOrProblem(initSpec(), args, out, err)) return *answered;
  const std::string& folder = args.positionals[0];
  const std::string* givenPassword = args.value("--password");
  if (givenPassword) {
    if (std::string problem = passwordProblem(*givenPassword); !problem.empty()) {
      return badArguments(initSpec(), problem, err);
    }
  }
  const std::string password = givenPassword ? *givenPassword : randomPassword();
  const bool demo = args.has("--demo");
  if (std::string problem = install(folder, password, demo); !problem.empty()) {
    err << "orvo-graph init: " << problem << "\n";
    return 1;
  }
  out << "Created the installation " << folder
      << (demo ? " (orvo.mdb with sample charts, system.ini, demo.db).\n"
               : " (orvo.mdb, system.ini).\n");
  if (!givenPassword) {
    out << "Administrator password (shown only now, kept in " << folder
        << "/system.ini): " << password << "\n";
  }
  return 0;
}

}  // namespace orvo
