// orvo-graph init DIR [--demo] [--password PW] [--store CONN]: a new installation with an empty
// chart store, in the folder or on a database server.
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
       {"--password", "PW", "the administrator password (default: a random one, printed once)"},
       {"--store", "CONN",
        "put the chart store on a database server: an ODBC connection string\n"
        "of PostgreSQL or MariaDB (see the README); its tables are made there\n"
        "when absent, and system.ini names the store (key store)"}},
      "Creates the installation folder DIR (if needed) with an empty chart store orvo.mdb and\n"
      "the settings file system.ini (GBK). Without --password a random administrator password\n"
      "is generated and printed once. system.ini sets markup=auto: charts are drawn in VML for\n"
      "Internet Explorer 9 and older and in SVG for every other browser. Existing files are\n"
      "never overwritten: when DIR already holds orvo.mdb or system.ini, nothing is changed.\n"
      "With --store no orvo.mdb is made; a table of charts that exists on the server is left\n"
      "as it is (every host of a fleet is made with the same command), and --demo adds its\n"
      "sample charts only to a table made now.\n"};
  return spec;
}

bool exists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// Creates the installation and, with `demo`, its demo data; "" when done, else why not.
std::string install(const std::string& folder, const std::string& password, bool demo) {
  if (demo && exists(folder + "/demo.db")) {
    return folder + "/demo.db already exists; nothing was changed";
  }
  // New installations draw charts for every browser: VML for old Internet Explorer only.
  InstallResult result =
      createInstallation(folder, password, PasswordStorage::kHashed, "auto", kInitForbiddenWords);
  if (!result.ok) return result.message;
  return demo ? addDemo(folder) : "";
}

// The same with the store on the server `store`: its tables first (so that a server that
// cannot be reached leaves no folder behind), then the folder; the demo charts only into a
// table made now. "" when done, else why not; `note` says what was found on the server.
std::string installOnServer(const std::string& folder, const std::string& password, bool demo,
                            const std::string& store, std::string& note) {
  for (std::string_view name : {"system.ini", "orvo.mdb", demo ? "demo.db" : ""}) {
    const std::string path = folder + "/" + std::string(name);
    if (!name.empty() && exists(path)) return path + " already exists; nothing was changed";
  }
  bool created = false;
  if (std::string problem = prepareStoreOnServer(store, created); !problem.empty()) {
    return problem;
  }
  note = created ? "the table of charts was made on the store server"
                 : "the store server already has its table of charts; it was left as it is";
  InstallResult result = createInstallation(folder, password, PasswordStorage::kHashed, "auto",
                                            kInitForbiddenWords, store);
  if (!result.ok) return result.message;
  if (!demo) return "";
  if (!created) {
    note += " (no sample charts were added to it)";
    return addDemoData(folder);
  }
  return addDemoOnServer(folder, store);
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
  const std::string* store = args.value("--store");
  if (store) {
    if (std::string problem = storeSettingProblem(*store); !problem.empty()) {
      return badArguments(initSpec(), problem, err);
    }
  }
  std::string note;
  if (std::string problem = store ? installOnServer(folder, password, demo, *store, note)
                                  : install(folder, password, demo);
      !problem.empty()) {
    err << "orvo-graph init: " << problem << "\n";
    return 1;
  }
  if (store) {
    out << "Created the installation " << folder
        << (demo ? " (system.ini, demo.db); " : " (system.ini); ") << note << ".\n";
  } else {
    out << "Created the installation " << folder
        << (demo ? " (orvo.mdb with sample charts, system.ini, demo.db).\n"
                 : " (orvo.mdb, system.ini).\n");
  }
  if (!givenPassword) {
    out << "Administrator password (shown only now, kept in " << folder
        << "/system.ini): " << password << "\n";
  }
  return 0;
}

}  // namespace orvo
