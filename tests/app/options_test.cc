// The one option parser of every command: positional words, flags, values, --help, unknown
// options and missing values; and the same rules seen through each command of orvo-graph.
#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/command_run.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

// A made-up command for the parser tests, so that they do not depend on the options of a real one.
// An empty value name, as in --flag, marks an option that takes no value; the descriptions also
// serve in messages, as in "the id ID is missing".
const CommandSpec kSpec{"try",
                        {{"DIR", "the folder"}, {"ID", "the id"}},
                        {{"--flag", "", "a flag"}, {"--name", "N", "a value"}},
                        "Tries things.\n"};

TEST(OptionParser, ReadsWordsByTheCommandsTable) {
  using Given = std::map<std::string, std::string, std::less<>>;
  // One command line and the whole result expected from it. The parser fills help and problem
  // independently: "--help" alone sets help and still reports the missing DIR, and the choice
  // between them is left to answerHelpOrProblem.
  struct Case {
    Args words;
    bool help;
    // Holds one problem, the first met: in "d 7 --frob x" the unknown option is named, though "x"
    // is also one word too many. Missing positionals come after that, in table order, so an empty
    // line names DIR and not ID.
    std::string problem;
    std::vector<std::string> positionals;
    // A flag is kept with an empty value, so its presence is what counts. A repeated option keeps
    // its last value: "--name a --name b" leaves "b". The word after a value option is taken as it
    // stands, even "-7" or "--help".
    Given given;
  } cases[] = {
      {{"d", "7"}, false, "", {"d", "7"}, {}},
      {{"--flag", "d", "--name", "x", "7"},
       false,
       "",
       {"d", "7"},
       {{"--flag", ""}, {"--name", "x"}}},
      {{"d", "7", "--name", "-7"}, false, "", {"d", "7"}, {{"--name", "-7"}}},
      {{"d", "7", "--name", "--help"}, false, "", {"d", "7"}, {{"--name", "--help"}}},
      {{"d", "7", "--name", "a", "--name", "b", "--flag", "--flag"},
       false,
       "",
       {"d", "7"},
       {{"--flag", ""}, {"--name", "b"}}},
      {{"--help"}, true, "the folder DIR is missing", {}, {}},
      {{"d", "-h", "--frob"}, true, "unknown option '--frob'", {"d"}, {}},
      {{"d", "7", "--frob", "x"}, false, "unknown option '--frob'", {"d", "7"}, {}},
      {{"d", "7", "--name"}, false, "--name needs a value", {"d", "7"}, {}},
      {{"d", "7", "8"}, false, "unexpected argument '8'", {"d", "7"}, {}},
      {{"d"}, false, "the id ID is missing", {"d"}, {}},
      {{}, false, "the folder DIR is missing", {}, {}},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += w + " ";
    ParsedArgs args = parseArgs(kSpec, c.words);
    EXPECT_EQ(args.help, c.help) << words;
    EXPECT_EQ(args.problem, c.problem) << words;
    EXPECT_EQ(args.positionals, c.positionals) << words;
    EXPECT_EQ(args.given, c.given) << words;
  }
}

TEST(OptionParser, HelpWinsOverBadArgumentsAndBadArgumentsShowTheHelp) {
  std::ostringstream out, err;
  // The "-h" is found although it follows an unknown option, so a bad word must not end the parse
  // before help is seen.
  EXPECT_EQ(answerHelpOrProblem(kSpec, parseArgs(kSpec, {"--frob", "-h"}), out, err), 0);
  EXPECT_EQ(out.str(), helpText(kSpec));
  EXPECT_EQ(err.str(), "");

  // New streams for each call, so that the checks see the output of that call alone.
  std::ostringstream out2, err2;
  EXPECT_EQ(answerHelpOrProblem(kSpec, parseArgs(kSpec, {"d"}), out2, err2), 2);
  EXPECT_EQ(out2.str(), "");
  EXPECT_EQ(err2.str(), "orvo-graph try: the id ID is missing\n" + helpText(kSpec));

  std::ostringstream out3, err3;
  // The empty optional means that nothing was answered and the command may run; 0 would mean that
  // help was shown and the work is done.
  EXPECT_EQ(answerHelpOrProblem(kSpec, parseArgs(kSpec, {"d", "7"}), out3, err3), std::nullopt);
}

TEST(OptionParser, HelpHasOneFormat) {
  // Descriptions line up behind the longest option: "--name N" has 8 characters, so "--flag" with
  // 6 gets two blanks of padding before the gap of two.
  EXPECT_EQ(helpText(kSpec),
            "usage: orvo-graph try DIR ID [--flag] [--name N]\n"
            "\n"
            "Tries things.\n"
            "\n"
            "  --flag    a flag\n"
            "  --name N  a value\n");
}

using testing::CommandResult;
using testing::runCommandLine;

// Every option of every command: listed in its help, and a value option without its value is
// a bad argument with the same message in every command.
TEST(CommandOptions, EveryCommandListsItsOptionsAndRefusesAMissingValue) {
  // The positionals are complete for each command, so the option without its value is the one
  // thing wrong with the line.
  struct Case {
    std::string command;
    Args positionals;
    std::string option;
    bool takesValue;
  } cases[] = {
      {"init", {"d"}, "--demo", false},        {"init", {"d"}, "--password", true},
      {"serve", {"d"}, "--listen", true},      {"serve", {"d"}, "--threads", true},
      {"serve", {"d"}, "--charset", true},     {"serve", {"d"}, "--session-timeout", true},
      {"serve", {"d"}, "--web-root", true},    {"render", {"d", "7"}, "--time1", true},
      {"render", {"d", "7"}, "--time2", true}, {"render", {"d", "7"}, "--str1", true},
      {"render", {"d", "7"}, "--str2", true},  {"render", {"d", "7"}, "--int1", true},
      {"render", {"d", "7"}, "--int2", true},  {"render", {"d", "7"}, "--charset", true},
      {"init", {"d"}, "--store", true},        {"import", {"o", "d"}, "--store", true},
      {"import", {"o", "d"}, "--password", true},
      {"import", {"o", "d"}, "--jet3-charset", true},
      {"serve", {"d"}, "--trusted-proxy", true},
      {"serve", {"d"}, "--metrics-from", true},
      {"serve", {"d"}, "--no-metrics", false},
      {"serve", {"d"}, "--log-file", true},
      {"render", {"d", "7"}, "--format", true},
      {"render", {"d", "7"}, "--scale", true},
      {"render", {"d", "7"}, "--markup", true},
  };
  for (const Case& c : cases) {
    for (const char* help : {"--help", "-h"}) {
      CommandResult r = runCommandLine({c.command, help});
      EXPECT_EQ(r.code, 0) << c.command << " " << help;
      // rfind with position 0 tests the start of the text only. The blank after the command's name
      // keeps a longer name from matching.
      EXPECT_EQ(r.out.rfind("usage: orvo-graph " + c.command + " ", 0), 0u) << c.command;
      // The usage line writes options as "[--flag]", so the two leading blanks ask for the
      // option's own entry in the list.
      EXPECT_NE(r.out.find("  " + c.option), std::string::npos) << c.command << " " << c.option;
    }
    // A flag at the end is no mistake: "init d --demo" is a complete line and would start a real
    // installation in a folder "d".
    if (!c.takesValue) continue;
    std::vector<std::string> words = {c.command};
    words.insert(words.end(), c.positionals.begin(), c.positionals.end());
    // The option goes last so that no word follows that it could take as its value, as in "render
    // d 7 --scale".
    words.push_back(c.option);
    CommandResult r = runCommandLine(words);
    EXPECT_EQ(r.code, 2) << c.command << " " << c.option;
    EXPECT_EQ(r.err.rfind("orvo-graph " + c.command + ": " + c.option + " needs a value\n", 0), 0u)
        << r.err;
  }
}

TEST(CommandOptions, EveryCommandRefusesAnUnknownOptionTheSameWay) {
  for (std::vector<std::string> words : {Args{"init", "d", "--frob"}, Args{"serve", "d", "--frob"},
                                         Args{"render", "d", "7", "--frob"}}) {
    CommandResult r = runCommandLine(words);
    EXPECT_EQ(r.code, 2) << words[0];
    // The usage has to follow the message directly, and on stderr: stdout stays empty for a bad
    // line, unlike for --help.
    EXPECT_EQ(r.err.rfind("orvo-graph " + words[0] + ": unknown option '--frob'\nusage: ", 0), 0u)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// serve and render read --charset by one rule: gbk, utf-8 or utf8 without regard to case.
// An accepted charset lets the command go on to find that the folder does not exist.
TEST(CommandOptions, ServeAndRenderReadTheCharsetByOneRule) {
  testing::TempDir tmp;
  const std::string nowhere = tmp.file("nowhere");
  for (std::string command : {"serve", "render"}) {
    for (const char* charset : {"gbk", "GBK", "utf-8", "utf8", "UTF-8"}) {
      Args words = {command, nowhere, "7", "--charset", charset};
      // serve takes no ID, so the "7" at index 2 is dropped; left in, it would be reported as an
      // unexpected argument.
      if (command == "serve") words.erase(words.begin() + 2);
      CommandResult r = runCommandLine(words);
      EXPECT_EQ(r.code, 2);
      // A refused charset exits with 2 as well, so only the message shows that the charset was
      // accepted and the folder was looked for.
      EXPECT_NE(r.err.find("does not exist"), std::string::npos) << command << " " << charset;
    }
    // The folder is missing here too, yet the charset has to be named.
    Args words = {command, nowhere, "7", "--charset", "latin1"};
    if (command == "serve") words.erase(words.begin() + 2);
    EXPECT_NE(runCommandLine(words).err.find("--charset needs gbk or utf-8, not 'latin1'"),
              std::string::npos)
        << command;
  }
}

}  // namespace
}  // namespace orvo
