// orvo-graph import OLD DIR [--jet3-charset NAME] [--password PW]: a new installation DIR from
// the folder OLD of an old one, whose store and data files are Jet files. Everything is built
// in a folder beside DIR and renamed to DIR at the end, so that a failure leaves no DIR; OLD
// is only read.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "app/commands.h"
#include "app/installation.h"
#include "app/migrate_commands.h"
#include "app/options.h"
#include "app/settings_file.h"
#include "app/sqlite_file.h"
#include "assets/assets.h"
#include "component/ini_reader.h"
#include "component/password_hash.h"
#include "component/settings.h"
#include "migrate/data_source_move.h"
#include "migrate/jet_conversion.h"
#include "migrate/store_import.h"
#include "platform/sqlite/file_header.h"
#include "platform/text.h"
#include "store/chart_store.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// Builds a new installation out of an old one in a staging folder and puts it in place with a
// single rename. importCommand checks the arguments and folders, then build makes the store,
// carries the rows and settings, converts the data files and tries the statements, in that order,
// because each step works on what the earlier ones left in the staging folder. With --store the
// charts move to the server after that. A Report passes through the steps and is printed once the
// rename has succeeded. Steps fail by throwing, and one handler removes the staging folder; a
// chart's failing statement is only recorded.
const CommandSpec& importSpec() {
  static const CommandSpec spec{
      "import",
      {{"OLD", "the folder of the old installation"}, {"DIR", "the new installation folder"}},
      {{"--jet3-charset", "NAME",
        "the code page of the text of Jet 3 (Access 97) files, an iconv name (default GBK)"},
       {"--password", "PW",
        "the administrator password of the new installation (default: the old one)"},
       {"--store", "CONN",
        "put the charts into a store on a database server (an ODBC connection\n"
        "string of PostgreSQL or MariaDB) instead of a new orvo.mdb"}},
      "Builds the new installation DIR (a new or empty folder) from the folder OLD of an\n"
      "installation whose chart store orvo.mdb and data files are Jet (.mdb) files. The charts\n"
      "of orvo.mdb are carried into a new store (ids kept), system.ini is carried over with its\n"
      "keys (the password hashed, markup=auto added), and every Jet data file a chart names is\n"
      "converted to the same place in DIR, the chart's data source rewritten to it. Sources it\n"
      "cannot carry (SQL Server, a file not in OLD) stay as they are and are listed. Last,\n"
      "every chart's statement runs once with the chart's test values, and a report lists\n"
      "charts, files, tables, rows and each statement that fails. OLD is never written.\n"
      "With --store the charts go into the server's store (its tables made when absent; a\n"
      "table that already holds charts is refused), ids kept, and system.ini names it.\n"};
  return spec;
}

// One row of the staged store. The id is kept as text because it is only pasted into SQL,
// arguments and messages.
struct Chart {
  std::string id, source;
  std::map<std::string, std::string> tags;  // render option -> test value
};

// Filled by carriedSettings, moveDataSources, runStatements and build; printReport only reads it.
struct Report {
  StoreImport store;
  std::vector<std::pair<std::string, ConversionSummary>> files;  // relative path, summary
  std::vector<std::string> leftAsTheyAre;                        // one line per chart
  std::vector<std::string> failures;                             // one line per statement
  size_t statementsRun = 0;
  std::string generatedPassword;
};

// Makes an SQL string literal by doubling each single quote: O'Neil becomes 'O''Neil'.
std::string sqlText(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Throws when the file cannot be opened, so that the import stops instead of carrying on with
// empty settings.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + " cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads every chart into memory and closes the database before returning, so the caller can later
// write to the same file without an open read statement on it.
std::vector<Chart> chartsOf(const std::string& store) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, 数据库, time_ky1, time_ky2, str_ky1, str_ky2, int_ky1, int_ky2 "
                     "FROM 图表 ORDER BY id",
                     -1, &stmt, nullptr);
  // The order has to match the SELECT: entry k belongs to result column 2 + k, so --time1 is
  // column 2 (time_ky1) and --int2 is column 7 (int_ky2).
  static const char* const kTags[] = {"--time1", "--time2", "--str1", "--str2", "--int1", "--int2"};
  std::vector<Chart> charts;
  auto text = [&](int k) {
    // SQLite returns a null pointer for NULL, and its buffer lasts only until the next step or
    // conversion, so the text is copied at once.
    const unsigned char* t = sqlite3_column_text(stmt, k);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    Chart chart{text(0), text(1), {}};
    for (int k = 0; k < 6; ++k) {
      // A NULL test value gets no entry, and so no option when the statement is run, while an
      // empty string is passed on as an empty value. The type is asked before the text is fetched,
      // because SQLite leaves the type undefined after a conversion.
      if (sqlite3_column_type(stmt, 2 + k) != SQLITE_NULL) chart.tags[kTags[k]] = text(2 + k);
    }
    charts.push_back(std::move(chart));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return charts;
}

// system.ini of OLD with the password hashed as init stores it and markup=auto.
std::string carriedSettings(const std::string& old, const std::string* givenPassword,
                            Report& report) {
  const std::string content = fileBytes(old + "/system.ini");
  std::string stored = readIniValue(content, kSettingsSection, kPasswordKey);
  // A password given on the command line wins over the old one, whatever form that has.
  if (givenPassword) {
    stored = hashPassword(*givenPassword);
  } else if (stored.empty()) {
    // The old settings hold no password, so one is made up. It is kept in the report because only
    // its hash goes into the file, and printReport is the last chance to show it.
    report.generatedPassword = randomPassword();
    stored = hashPassword(report.generatedPassword);
  } else if (!isPasswordHash(stored)) {
    stored = hashPassword(stored);
  }
  return withSettingValue(withSettingValue(content, kPasswordKey, stored), kMarkupKey, "auto");
}

// Converts the Jet files the charts name and rewrites their data sources; returns the charts
// whose statements can run.
std::vector<Chart> moveDataSources(const std::string& old, const std::string& stage,
                                   const ConversionOptions& options, Report& report) {
  std::vector<Chart> runnable;
  std::set<std::string> converted;  // relative paths of the files converted so far
  std::string updates;
  for (Chart chart : chartsOf(stage + "/orvo.mdb")) {
    ChartSource source = readChartSource(chart.source);
    if (source.kind == SourceKind::kSqlServer) {
      // A chart skipped here or below keeps its source and is left out of the result, so its
      // statement is not run.
      report.leftAsTheyAre.push_back("chart " + chart.id +
                                     ": a SQL Server provider; write it as an ODBC string "
                                     "(README, \"Moving an installation\")");
      continue;
    }
    if (source.kind == SourceKind::kJetFile) {
      std::optional<std::string> found = findByFileName(old, source.fileName);
      // The file is looked up by name in OLD, not by the path the chart holds. orvo.mdb is ruled
      // out because it is the chart store, and its place in the staging folder is already taken by
      // the new store.
      if (!found || *found == "orvo.mdb") {
        report.leftAsTheyAre.push_back("chart " + chart.id + ": " + source.fileName +
                                       " is not a data file in " + old +
                                       "; convert it with orvo-graph convert-mdb and point the "
                                       "chart at it");
        continue;
      }
      // Several charts may name one file. The first converts it; the others only get their source
      // rewritten, as a second conversion would meet its own output.
      if (!converted.contains(*found)) {
        // The relative path is kept, so data/sales.mdb in OLD needs the folder data in the staging
        // folder first.
        fs::create_directories(fs::path(stage + "/" + *found).parent_path());
        report.files.emplace_back(
            *found, convertJetFile(old + "/" + *found, stage + "/" + *found, options));
        converted.insert(*found);
      }
      chart.source = convertedSource(*found);
      // The statements are collected and run together after the loop. Chart 7 adds UPDATE 图表 SET
      // 数据库 = '...' WHERE id = 7; with the id unquoted as a number.
      updates +=
          "UPDATE 图表 SET 数据库 = " + sqlText(chart.source) + " WHERE id = " + chart.id + ";\n";
    }
    // Charts of the other source kinds arrive here with their source unchanged and are run too.
    runnable.push_back(std::move(chart));
  }
  if (!updates.empty()) {
    if (std::string error = runOnDatabaseFile(stage + "/orvo.mdb", updates); !error.empty()) {
      throw std::runtime_error(error);
    }
  }
  return runnable;
}

// Runs each chart's statement once, as `render --format csv` does, with its test values.
void runStatements(const std::string& stage, const std::vector<Chart>& charts, Report& report) {
  for (const Chart& chart : charts) {
    // Chart 7 with str_ky1 set to abc gives the words: the staging folder, 7, --format, csv,
    // --str1, abc.
    Args args{stage, chart.id, "--format", "csv"};
    for (const auto& [option, value] : chart.tags) {
      args.push_back(option);
      args.push_back(value);
    }
    std::ostringstream rows, error;
    // Counted before the outcome is known, so the number of statements run includes the failed
    // ones.
    ++report.statementsRun;
    // The rows are thrown away; only the exit code and the error text count. A failure becomes one
    // report line and the loop goes on, so the import can still succeed.
    if (renderCommand(args, rows, error) != 0) {
      std::string message = error.str();
      while (!message.empty() && message.back() == '\n') message.pop_back();
      report.failures.push_back("chart " + chart.id + ": " + message);
    }
  }
}

void build(const std::string& old, const std::string& stage, const ConversionOptions& options,
           const std::string* givenPassword, Report& report) {
  const std::string store = stage + "/orvo.mdb";
  if (std::string error = createDatabaseFile(store, std::string(assets::kSchemaSql));
      !error.empty()) {
    throw std::runtime_error(error);
  }
  {
    // The inner block ends the life of the JetFile as soon as the rows are carried over.
    JetFile oldStore(old + "/orvo.mdb", options.jet3Charset);
    report.store = importChartRows(oldStore, store);
  }
  // The settings are written before the statements run, because renderCommand is given the staging
  // folder as an installation.
  if (std::string error =
          replaceFile(stage + "/system.ini", carriedSettings(old, givenPassword, report));
      !error.empty()) {
    throw std::runtime_error(error);
  }
  std::vector<Chart> runnable = moveDataSources(old, stage, options, report);
  runStatements(stage, runnable, report);
}

// Moves the charts of the staged store into the server store `store`; the staged settings
// then name it and the staged orvo.mdb goes.
void moveToServer(const std::string& stage, const std::string& store) {
  // Runs after build, whose steps read and update the charts in the staged orvo.mdb.
  size_t copied = 0;
  const std::string file = stage + "/orvo.mdb";
  if (std::string problem = copyIntoServerStore(storeConnectionString(file), store, copied);
      !problem.empty()) {
    throw std::runtime_error(problem);
  }
  const std::string settings = stage + "/system.ini";
  // Starts from the staged system.ini, not the one in OLD, so the hashed password and markup=auto
  // are kept when the store key is set.
  if (std::string error =
          replaceFile(settings, withSettingValue(fileBytes(settings), kStoreKey, utf8ToGbk(store)));
      !error.empty()) {
    throw std::runtime_error(error);
  }
  // Removed last, as it is the source of the copy. A failure throws and is handled like that of
  // any other step.
  fs::remove(file);
}

void printReport(const Report& report, const std::string& old, const std::string& dir,
                 std::ostream& out) {
  uint64_t tables = 0, rows = 0;
  for (const auto& [path, summary] : report.files) {
    // Totals over all converted files: two files with 2 and 3 tables are reported as 5.
    tables += summary.tables.size();
    rows += summary.rows();
  }
  out << "Imported " << old << " into " << dir << ".\n"
      << "  charts: " << report.store.charts << "\n";
  for (const std::string& column : report.store.unknownColumns) {
    out << "  column 图表." << column << " is not in the new store and was not carried\n";
  }
  for (const std::string& table : report.store.otherTables) {
    out << "  table " << table << " of the old store was not carried\n";
  }
  out << "  data files: " << report.files.size() << ", tables: " << tables << ", rows: " << rows
      << "\n";
  for (const auto& [path, summary] : report.files) {
    out << "    " << path << " (" << summary.jetVersion << "): " << summary.tables.size()
        << (summary.tables.size() == 1 ? " table, " : " tables, ") << summary.rows() << " rows\n";
  }
  if (!report.leftAsTheyAre.empty()) out << "  data sources left as they are:\n";
  for (const std::string& line : report.leftAsTheyAre) out << "    " << line << "\n";
  out << "  statements: " << report.statementsRun << " run, " << report.failures.size()
      << " failed\n";
  for (const std::string& line : report.failures) out << "    " << line << "\n";
  // Set only when neither --password nor the old settings supplied a password.
  if (!report.generatedPassword.empty()) {
    out << "Administrator password (shown only now, kept in " << dir
        << "/system.ini): " << report.generatedPassword << "\n";
  }
}

// Why the import cannot start, or "".
std::string startProblem(const std::string& old, const std::string& dir) {
  // The checks with an error code treat a path that cannot be examined as a failed check instead
  // of throwing.
  std::error_code ec;
  if (!fs::is_directory(old, ec)) return "'" + old + "' is not a folder";
  if (!isJetDatabase(old + "/orvo.mdb")) return "'" + old + "' holds no Jet store orvo.mdb";
  if (!fs::is_regular_file(old + "/system.ini", ec)) return "'" + old + "' holds no system.ini";
  // symlink_status looks at the link itself, so a dangling link counts as existing, and a link to
  // a folder is refused because it is not a folder itself.
  if (fs::exists(fs::symlink_status(dir, ec))) {
    if (!fs::is_directory(fs::symlink_status(dir, ec)) || !fs::is_empty(dir, ec)) {
      return "'" + dir + "' exists and is not an empty folder; nothing was changed";
    }
  }
  // Unlike canonical, weakly_canonical accepts a path whose end does not exist yet, which is the
  // usual case for DIR, and resolves links in the part that does.
  const fs::path oldPath = fs::weakly_canonical(old, ec);
  const fs::path dirPath = fs::weakly_canonical(dir, ec);
  // Compares the paths component by component. If all of OLD is matched, DIR is OLD or lies inside
  // it: /a/old/new is refused for /a/old, but /a/old2 is not, because old2 and old are different
  // components.
  auto [end, _] = std::mismatch(oldPath.begin(), oldPath.end(), dirPath.begin(), dirPath.end());
  if (end == oldPath.end()) return "'" + dir + "' is inside '" + old + "', which is never written";
  return "";
}

}  // namespace

int importCommand(const Args& words, std::ostream& out, std::ostream& err) {
  ParsedArgs args = parseArgs(importSpec(), words);
  if (auto answered = answerHelpOrProblem(importSpec(), args, out, err)) return *answered;
  ConversionOptions options;
  // The option checks come before a folder is made and end with code 2; a problem with the folders
  // themselves ends with 1.
  if (const std::string* charset = args.value("--jet3-charset")) {
    if (std::string problem = jet3CharsetProblem(*charset); !problem.empty()) {
      return badArguments(importSpec(), problem, err);
    }
    options.jet3Charset = *charset;
  }
  // A null pointer means that the option was not given; carriedSettings relies on this to choose
  // the password.
  const std::string* password = args.value("--password");
  if (password) {
    if (std::string problem = passwordProblem(*password); !problem.empty()) {
      return badArguments(importSpec(), problem, err);
    }
  }
  const std::string* store = args.value("--store");
  if (store) {
    if (std::string problem = storeSettingProblem(*store); !problem.empty()) {
      return badArguments(importSpec(), problem, err);
    }
  }
  const std::string old = fs::path(args.positionals[0]).lexically_normal().string();
  const std::string dir = fs::path(args.positionals[1]).lexically_normal().string();
  if (std::string problem = startProblem(old, dir); !problem.empty()) {
    err << "orvo-graph import: " << problem << "\n";
    return 1;
  }
  // Made absolute so that a bare name has a parent: new, run in /srv, becomes /srv/new.
  const fs::path target = fs::absolute(dir).lexically_normal();
  // For /srv/new the template is /srv/.new.import-XXXXXX. A folder beside the target lets the
  // final rename stay within one directory, where no data has to be copied.
  std::string stage =
      (target.parent_path() / ("." + target.filename().string() + ".import-XXXXXX")).string();
  // mkdtemp replaces the six X characters inside the string itself, so stage holds the real folder
  // name afterwards.
  if (::mkdtemp(stage.data()) == nullptr) {
    err << "orvo-graph import: cannot create a folder beside " << dir << "\n";
    return 1;
  }
  Report report;
  try {
    // The folder mkdtemp makes is the owner's only; an installation folder is as init makes it.
    fs::permissions(stage, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    build(old, stage, options, password, report);
    if (store) moveToServer(stage, *store);
    std::error_code ec;
    // The rename fails if DIR has gained files since startProblem looked. The error code is turned
    // into an exception so that the handler below cleans up.
    fs::rename(stage, target, ec);  // replaces DIR when it is an empty folder
    if (ec) throw std::runtime_error(dir + ": " + ec.message());
  } catch (const std::exception& e) {
    std::error_code ec;
    // The error code form is used so that trouble while removing the folder cannot throw out of
    // the handler and hide the first error.
    fs::remove_all(stage, ec);
    err << "orvo-graph import: " << e.what() << "; nothing was changed\n";
    return 1;
  }
  printReport(report, old, dir, out);
  return 0;
}

}  // namespace orvo
