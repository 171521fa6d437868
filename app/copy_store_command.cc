// orvo-graph copy-store DIR CONN: the charts of the installation DIR's store copied into a store
// on a database server, ids kept, and DIR's settings then naming that store.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "app/commands.h"
#include "app/installation.h"
#include "app/options.h"
#include "app/settings_file.h"
#include "component/settings.h"
#include "platform/text.h"
#include "store/chart_store.h"

namespace orvo {

namespace {

// Copies an installation's charts to a database server and then switches the installation over to
// it. The command first checks the connection string, the folder and its settings, then copies the
// charts, and rewrites system.ini last. That order matters: a failed copy leaves the settings
// naming the old store. Wrong arguments end with code 2, later failures with 1.
const CommandSpec& copyStoreSpec() {
  static const CommandSpec spec{
      "copy-store",
      {{"DIR", "the installation folder"},
       {"CONN", "the ODBC connection string of the store server (PostgreSQL or MariaDB)"}},
      {},
      "Copies every chart of the store of DIR (its orvo.mdb, or the store its system.ini\n"
      "names) into the store on the server CONN, ids kept; the server's id sequence moves past\n"
      "them, so new charts never take an old id. The store's tables are made on the server\n"
      "when absent; a table of charts there that already holds charts is refused, and nothing\n"
      "is copied. Then DIR/system.ini names the new store (key store); the old store is left\n"
      "as it was. Run 'orvo-graph init DIR --store CONN' for every further host.\n"};
  return spec;
}

// Gives an empty string both for a file that cannot be opened and for an empty one; the caller
// treats the two alike.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int copyStoreCommand(const Args& words, std::ostream& out, std::ostream& err) {
  ParsedArgs args = parseArgs(copyStoreSpec(), words);
  if (auto answered = answerHelpOrProblem(copyStoreSpec(), args, out, err)) return *answered;
  const std::string& folder = args.positionals[0];
  const std::string& target = args.positionals[1];
  if (std::string problem = storeSettingProblem(target); !problem.empty()) {
    return badArguments(copyStoreSpec(), problem, err);
  }
  if (!std::filesystem::is_directory(folder)) {
    return badArguments(copyStoreSpec(), "the installation folder '" + folder + "' does not exist",
                        err);
  }
  const std::string settings = settingsPath(folder);
  // Read before the copy, so that a folder without settings is turned down while the server is
  // still untouched. The same bytes are the base of the new settings below.
  const std::string content = fileBytes(settings);
  if (content.empty()) {
    err << "orvo-graph copy-store: " << folder << " holds no settings file system.ini\n";
    return 1;
  }
  const std::string source = installationStoreConnection(folder);
  // The two connection strings are compared as plain text, exactly as written.
  if (source == target) {
    err << "orvo-graph copy-store: " << folder << " already uses that store\n";
    return 1;
  }
  size_t copied = 0;
  if (std::string problem = copyIntoServerStore(source, target, copied); !problem.empty()) {
    err << "orvo-graph copy-store: " << problem << "\n";
    return 1;
  }
  // Only the store key is set in the content read earlier. The connection string arrives as UTF-8
  // and the settings file is GBK, hence the conversion. A failure here comes after the copy, so
  // the message says that the charts are already on the server.
  if (std::string problem =
          replaceFile(settings, withSettingValue(content, kStoreKey, utf8ToGbk(target)));
      !problem.empty()) {
    err << "orvo-graph copy-store: the charts were copied, but " << problem << "\n";
    return 1;
  }
  out << "Copied " << copied << (copied == 1 ? " chart" : " charts") << " into the store server; "
      << settings << " now names that store.\n";
  return 0;
}

}  // namespace orvo
