// The one command-line parser of orvo-graph and the one format of its help.
#include "app/options.h"

#include <algorithm>
#include <ostream>

namespace orvo {

namespace {

// Only the usage line is wrapped to this width; descriptions and option texts carry their own line
// breaks.
constexpr size_t kHelpWidth = 100;

bool isHelpWord(std::string_view word) { return word == "--help" || word == "-h"; }

// The pointer leads into spec.options and is valid as long as the spec is. Names must match
// exactly, so an abbreviation or "--password=PW" is not found.
const OptionSpec* findOption(const CommandSpec& spec, std::string_view name) {
  for (const OptionSpec& option : spec.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// "--password PW", or "--demo" for a flag.
std::string optionWithValue(const OptionSpec& option) {
  std::string text(option.name);
  if (!option.value.empty()) text.append(" ").append(option.value);
  return text;
}

// Adds one piece at a time and breaks before a piece that would pass the width. A piece is never
// split, so "[--password PW]" stays on one line.
std::string usageLine(const CommandSpec& spec) {
  std::string lead = "usage: orvo-graph " + std::string(spec.name);
  const std::string indent(lead.size() + 1, ' ');
  std::string out = lead;
  size_t lineStart = 0;
  auto add = [&](const std::string& piece) {
    if (out.size() - lineStart + 1 + piece.size() > kHelpWidth) {
      out += "\n";
      lineStart = out.size();
      // add puts a blank before each piece, so the indent is one shorter here. For init the lead
      // has 22 characters; 22 blanks and that one place a wrapped piece at column 23, right under
      // DIR.
      out += indent.substr(1);
    }
    out += " " + piece;
  };
  for (const PositionalSpec& p : spec.positionals) add(std::string(p.name));
  for (const OptionSpec& option : spec.options) add("[" + optionWithValue(option) + "]");
  return out + "\n";
}

std::string optionLines(const CommandSpec& spec) {
  size_t column = 0;
  for (const OptionSpec& option : spec.options) {
    column = std::max(column, optionWithValue(option).size());
  }
  // For init the longest option is "--password PW" with 13 characters, so the help texts start
  // after 17.
  column += 4;  // two blanks before the option, two after the longest
  std::string out;
  for (const OptionSpec& option : spec.options) {
    std::string line = "  " + optionWithValue(option);
    std::string_view help = option.help;
    // The <= lets an empty help text still print its option. After the last piece start is size +
    // 1, which ends the loop.
    for (size_t start = 0; start <= help.size();) {
      size_t end = help.find('\n', start);
      if (end == std::string_view::npos) end = help.size();
      line.resize(column, ' ');
      out += line;
      out.append(help.substr(start, end - start)).append("\n");
      // Emptied, the line is filled with blanks alone on the next round, so further help lines
      // align under the first.
      line.clear();
      start = end + 1;
    }
  }
  return out;
}

}  // namespace

// The pointer is into the map and lives as long as the ParsedArgs. A flag that was given yields a
// pointer to "", not nullptr.
const std::string* ParsedArgs::value(std::string_view option) const {
  auto found = given.find(option);
  return found == given.end() ? nullptr : &found->second;
}

// Reads on after a bad argument, so that a later --help is still seen. Missing positional words
// are noted last, so an earlier problem takes precedence over them.
ParsedArgs parseArgs(const CommandSpec& spec, const Args& words) {
  ParsedArgs args;
  auto note = [&](std::string problem) {
    if (args.problem.empty()) args.problem = std::move(problem);
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const OptionSpec* option = findOption(spec, word);
    if (isHelpWord(word)) {
      args.help = true;
    } else if (!option && !word.starts_with("--")) {
      if (args.positionals.size() < spec.positionals.size()) {
        args.positionals.push_back(word);
      } else {
        note("unexpected argument '" + word + "'");
      }
    } else if (!option) {
      note("unknown option '" + word + "'");
    } else if (option->value.empty()) {
      args.given[word] = "";
    } else if (i + 1 < words.size()) {
      // Moving i on keeps the value from being read as a word of its own: in "--password --help"
      // the second word is the password and no help is asked for.
      args.given[word] = words[++i];
    } else {
      note(word + " needs a value");
    }
  }
  for (size_t k = args.positionals.size(); k < spec.positionals.size(); ++k) {
    const PositionalSpec& missing = spec.positionals[k];
    note(std::string(missing.meaning) + " " + std::string(missing.name) + " is missing");
  }
  return args;
}

std::string helpText(const CommandSpec& spec) {
  std::string out = usageLine(spec);
  out.append("\n").append(spec.description);
  if (!spec.options.empty()) out.append("\n").append(optionLines(spec));
  if (!spec.footer.empty()) out.append("\n").append(spec.footer);
  return out;
}

int badArguments(const CommandSpec& spec, std::string_view problem, std::ostream& err) {
  err << "orvo-graph " << spec.name << ": " << problem << "\n" << helpText(spec);
  return 2;
}

// Help is tested before the problem, so "--help" without DIR prints the help with 0. Commands call
// this before they use positionals, since nullopt means that each declared one is there.
std::optional<int> answerHelpOrProblem(const CommandSpec& spec, const ParsedArgs& args,
                                       std::ostream& out, std::ostream& err) {
  if (args.help) {
    out << helpText(spec);
    return 0;
  }
  if (!args.problem.empty()) return badArguments(spec, args.problem, err);
  return std::nullopt;
}

// charset is written only when a valid word was read, so the caller's default survives both a
// missing option and a bad one.
std::string readCharsetOption(const ParsedArgs& args, PageCharset& charset) {
  const std::string* value = args.value("--charset");
  if (!value) return "";
  std::optional<PageCharset> read = parseCharset(*value);
  if (!read) return "--charset needs gbk or utf-8, not '" + *value + "'";
  charset = *read;
  return "";
}

}  // namespace orvo
