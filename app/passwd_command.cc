// orvo-graph passwd DIR [--password PW]: sets a new administrator password in an
// installation's system.ini, as its hash, keeping the file's other keys and its encoding.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "app/commands.h"
#include "app/installation.h"
#include "app/options.h"
#include "app/settings_file.h"
#include "component/settings.h"

namespace orvo {

namespace {

// Replaces the administrator password in an installation's settings file. The command answers help
// and bad arguments first, then reads the whole file into memory, changes the one key there and
// hands the result to replaceFile, so the file is not touched before the checks have passed. It
// returns 2 for bad arguments, a refused password or a missing folder, and 1 when the file cannot
// be read or replaced.
const CommandSpec& passwdSpec() {
  static const CommandSpec spec{
      "passwd",
      {{"DIR", "the installation folder"}},
      {{"--password", "PW",
        "the new administrator password (default: a random one, printed once)"}},
      "Sets a new administrator password in DIR/system.ini. The file keeps its other keys and\n"
      "its encoding; it is replaced in one step and stays readable by its owner only. The\n"
      "password is stored as its Argon2id hash. Browsers that are logged in stay logged in\n"
      "until they log out or their session ends.\n"};
  return spec;
}

// Reads the whole file; false when it cannot be read.
bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Stream buffer iterators skip no blanks or line breaks, so the bytes arrive in the file's own
  // encoding and layout.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int passwdCommand(const Args& words, std::ostream& out, std::ostream& err) {
  ParsedArgs args = parseArgs(passwdSpec(), words);
  if (auto answered = answerHelpOrProblem(passwdSpec(), args, out, err)) return *answered;
  // There is a first positional word here: a missing one was answered above.
  const std::string& folder = args.positionals[0];
  const std::string settings = settingsPath(folder);
  const std::string* givenPassword = args.value("--password");
  if (givenPassword) {
    if (std::string problem = passwordProblem(*givenPassword); !problem.empty()) {
      return badArguments(passwdSpec(), problem, err);
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    return badArguments(passwdSpec(), "the installation folder '" + folder + "' does not exist",
                        err);
  }
  std::string content;
  if (!std::filesystem::is_regular_file(settings) || !readFile(settings, content)) {
    err << "orvo-graph passwd: " << settings << " cannot be read (is DIR an installation?)\n";
    return 1;
  }
  // A random password needs no passwordProblem test: its 20 letters and digits meet every rule.
  const std::string password = givenPassword ? *givenPassword : randomPassword();
  const std::string stored = storedPassword(password, PasswordStorage::kHashed);
  if (std::string problem = replaceFile(settings, withSettingValue(content, kPasswordKey, stored));
      !problem.empty()) {
    err << "orvo-graph passwd: " << problem << "\n";
    return 1;
  }
  out << "Set a new administrator password in " << settings << ".\n";
  // Printed only after the file was replaced, so a password that is shown is the one now set; the
  // file keeps just its hash.
  if (!givenPassword) out << "Administrator password (shown only now): " << password << "\n";
  return 0;
}

}  // namespace orvo
