// The command line of one orvo-graph command: its positional words and options, read by the
// one parser every command uses, which also writes the command's help in one format.
//
// The rules are the same for every command:
// - an option is a word that starts with "--", or a short option a command declares ("-o");
//   one that takes a value takes the next word as it stands, even one that starts with "-"
//   (`--int1 -7`); any other word is a positional one (a chart id of -5 included);
// - "--help" or "-h" where it is not an option's value asks for the help, also among bad
//   arguments;
// - a flag given twice counts once; a value given twice keeps the last;
// - an unknown option, an option without its value, a missing or an extra positional word is
//   a bad argument. Commands check the values themselves after parsing.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "platform/text.h"

namespace orvo {

struct PositionalSpec {
  std::string_view name;     // as the usage line shows it: "DIR"
  std::string_view meaning;  // for the message when it is missing: "the installation folder"
};

struct OptionSpec {
  std::string_view name;   // "--password", or a short option such as "-o"
  std::string_view value;  // what the value is, for the help ("PW"); "" for a flag
  std::string_view help;   // one or more lines separated by "\n"
};

struct CommandSpec {
  std::string_view name;  // "init"
  std::vector<PositionalSpec> positionals;
  std::vector<OptionSpec> options;
  std::string_view description;  // the paragraphs between the usage line and the options
  std::string_view footer{};     // a paragraph after the options, if any
};

struct ParsedArgs {
  bool help = false;
  std::string problem;  // the first bad argument; "" when there is none
  std::vector<std::string> positionals;
  std::map<std::string, std::string, std::less<>> given;  // option -> value ("" for a flag)

  bool has(std::string_view option) const { return given.contains(option); }
  // The value given to `option`, nullptr when it was not given.
  const std::string* value(std::string_view option) const;
};

ParsedArgs parseArgs(const CommandSpec& spec, const Args& words);

// The help of a command: the usage line (wrapped at 100 columns), the description, the
// options in aligned columns and the footer.
std::string helpText(const CommandSpec& spec);

// What a command answers before it does anything: its help on `out` with 0 when asked for,
// the first bad argument and the help on `err` with 2 when there is one, else nullopt.
std::optional<int> answerHelpOrProblem(const CommandSpec& spec, const ParsedArgs& args,
                                       std::ostream& out, std::ostream& err);
// Writes "orvo-graph NAME: problem" and the help to `err`; returns 2.
int badArguments(const CommandSpec& spec, std::string_view problem, std::ostream& err);

// The value of --charset, if given, read into `charset`: "gbk", "utf-8" or "utf8", without
// regard to case. Returns "" when it is one of them or was not given, else what is wrong.
std::string readCharsetOption(const ParsedArgs& args, PageCharset& charset);

}  // namespace orvo
