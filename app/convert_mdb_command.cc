// orvo-graph convert-mdb FILE.mdb OUT [--jet3-charset NAME] [--tables A,B]: one Jet file into
// a new SQLite file, with progress on a terminal and a summary of tables and rows.
#include <iconv.h>
#include <unistd.h>

#include <iostream>
#include <ostream>
#include <stdexcept>

#include "app/migrate_commands.h"
#include "app/options.h"
#include "migrate/jet_conversion.h"

namespace orvo {

namespace {

// Tables at least this long show their progress on a terminal.
constexpr uint64_t kLargeTable = 20000;

// Built on the first call and shared by later ones. The parser, the help answer and badArguments
// are all given this one description. The order of the positionals matters: convertMdbCommand
// reads FILE.mdb as index 0 and OUT as index 1.
const CommandSpec& convertSpec() {
  static const CommandSpec spec{
      "convert-mdb",
      {{"FILE.mdb", "the Jet file to convert"}, {"OUT", "the SQLite file to create"}},
      {{"--jet3-charset", "NAME",
        "the code page of the text of a Jet 3 (Access 97) file, an iconv name\n"
        "(default GBK); Jet 4 text is Unicode"},
       {"--tables", "A,B", "convert only these tables (default: every user table)"}},
      "Converts every user table of the Jet (.mdb) file FILE.mdb into the new SQLite file OUT,\n"
      "in one transaction: the column names as they are, the primary keys and indexes, and\n"
      "every row. OUT is marked as converted from Jet, so that the statements of charts that\n"
      "read it run in the Jet dialect. FILE.mdb is only read; OUT must not exist yet.\n"};
  return spec;
}

// Cuts the list at its commas and drops empty pieces: "A,,B," gives A and B, and "," gives no
// names. Pieces are not trimmed, so a space after a comma stays part of the name.
std::vector<std::string> splitTables(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    // With no comma left, the end of the list closes the last piece; start then becomes size + 1,
    // which ends the loop.
    if (comma == std::string::npos) comma = list.size();
    if (comma > start) names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

// Progress of large tables on stderr when it is a terminal, rewritten in place.
ConversionProgress terminalProgress(std::ostream& err) {
  // isatty asks about the process's stderr, which says something about err only when err is
  // std::cerr itself. For another stream or a redirected stderr, an empty callback is returned.
  if (&err != &std::cerr || !::isatty(STDERR_FILENO)) return {};
  return [&err](const std::string& table, uint64_t done, uint64_t total) {
    // A table of 19999 rows stays silent; one of 20000 is shown.
    if (total < kLargeTable) return;
    err << "\r  " << table << ": " << done << " / " << total << " rows" << std::flush;
    // The carriage return keeps rewriting one line, so a newline is needed once the table is done,
    // or the next output would land on it.
    if (done >= total) err << "\n";
  };
}

}  // namespace

// Tries the name by opening a converter to UTF-8 and closing it again; no text is converted. The
// import command uses the same check.
std::string jet3CharsetProblem(const std::string& name) {
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return "--jet3-charset needs an iconv name (see iconv -l), not '" + name + "'";
  }
  ::iconv_close(cd);
  return "";
}

int convertMdbCommand(const Args& words, std::ostream& out, std::ostream& err) {
  ParsedArgs args = parseArgs(convertSpec(), words);
  if (auto answered = answerHelpOrProblem(convertSpec(), args, out, err)) return *answered;
  ConversionOptions options;
  if (const std::string* charset = args.value("--jet3-charset")) {
    if (std::string problem = jet3CharsetProblem(*charset); !problem.empty()) {
      return badArguments(convertSpec(), problem, err);
    }
    options.jet3Charset = *charset;
  }
  if (const std::string* tables = args.value("--tables")) {
    options.tables = splitTables(*tables);
    // A list such as "," leaves no names and is refused here, since an empty table list is also
    // what the options hold when --tables is absent.
    if (options.tables.empty()) return badArguments(convertSpec(), "--tables names no table", err);
  }
  const std::string& jet = args.positionals[0];
  const std::string& target = args.positionals[1];
  try {
    // Failures arrive as exceptions and become exit code 1; the argument checks above end with 2.
    ConversionSummary summary = convertJetFile(jet, target, options, terminalProgress(err));
    out << "Converted " << jet << " (" << summary.jetVersion << ") into " << target << ":\n";
    for (const ConvertedTable& table : summary.tables) {
      out << "  " << table.name << ": " << table.rows << (table.rows == 1 ? " row\n" : " rows\n");
    }
    out << summary.tables.size() << (summary.tables.size() == 1 ? " table, " : " tables, ")
        << summary.rows() << " rows.\n";
    return 0;
  } catch (const std::exception& e) {
    err << "orvo-graph convert-mdb: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace orvo
