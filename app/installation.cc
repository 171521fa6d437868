// A new installation: the store from the built-in schema and the settings file in GBK,
// written so that an existing file is never replaced (the settings file is created
// exclusively) and the password file is readable by its owner only.
#include "app/installation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "app/sqlite_file.h"
#include "assets/assets.h"
#include "component/ini_reader.h"
#include "component/password_hash.h"
#include "component/settings.h"
#include "platform/data.h"
#include "platform/text.h"
#include "store/server_store.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// Creates chart installations and tells which passwords and store strings their settings file can
// hold. The checks and steps answer with an empty string on success and with the reason otherwise,
// and createInstallation turns the first reason into a failed result. It checks the password,
// makes the folder, refuses files already there, creates the store and writes the settings last.
// For a store on a database server, thrown errors become such reasons, and a copy makes the tables
// before it counts their rows.
InstallResult failure(std::string message) { return {false, std::move(message)}; }

// The text is put together in UTF-8 and converted to GBK once at the end. `password` is the value
// as stored, which may already be a hash.
std::string settingsText(const std::string& password, std::string_view markup,
                         std::string_view forbid, std::string_view serverStore) {
  // The list first: a password may hold any text, "@FORBID@" included.
  std::string text = replaceAll(assets::kSystemIniTemplate, "@FORBID@",
                                forbid.empty() ? kClassicForbiddenWords : forbid);
  text = replaceAll(text, "@PASSWORD@", password);
  if (!markup.empty()) {
    text +=
        "; The markup of charts: vml (Internet Explorer 9 and older only), svg (every current\n"
        "; browser) or auto (VML for Internet Explorer 9 and older, SVG for the others).\n";
    text += std::string(kMarkupKey) + "=" + std::string(markup) + "\n";
  }
  if (!serverStore.empty()) {
    text +=
        "; The chart store on a database server (an ODBC connection string); every host of a\n"
        "; fleet has the same. Without it the store is orvo.mdb in this folder.\n";
    text += std::string(kStoreKey) + "=" + std::string(serverStore) + "\n";
  }
  return utf8ToGbk(text);
}

// Writes a new file that must not exist yet, mode 0600.
std::string writeNewFile(const std::string& path, const std::string& bytes) {
  // O_CREAT with O_EXCL makes the existence test and the creation one step and refuses a symbolic
  // link too, so a file that appears after the caller's own check is still not replaced. The mode
  // applies from the creation on; the umask can only narrow it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return path + ": " + std::strerror(errno);
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // close comes first in the expression so that it runs after a failed write as well; its own
  // error also counts as a failure.
  ok = ::close(fd) == 0 && ok;
  return ok ? "" : path + ": write failed";
}

}  // namespace

// The first test that fails gives the answer, and later ones rely on earlier ones: front() and
// back() need text that is not empty, and the GBK conversion gets valid UTF-8.
std::string passwordProblem(const std::string& password) {
  if (password.empty()) return "the password is empty (nobody could log in)";
  if (!isValidUtf8(password)) return "the password is not valid UTF-8 text";
  if (password.find_first_of("\r\n") != std::string::npos) return "the password holds a line break";
  std::string gbk = utf8ToGbk(password);
  if (gbkToUtf8(gbk) != password) return "the password holds characters GBK cannot store";
  // The limit counts GBK bytes, not characters. A password of 300 letters stops here, while one of
  // 41 letters passes and is refused by the login's limit below.
  if (gbk.size() > kIniValueLimit) return "the password is longer than 254 bytes in GBK";
  if (kIniBlanks.find(password.front()) != std::string_view::npos ||
      kIniBlanks.find(password.back()) != std::string_view::npos || password.front() == '"' ||
      password.front() == '\'') {
    return "the password starts or ends with a blank or a quote (the settings file drops them)";
  }
  // The console login reads at most 40 typed characters and drops or rewrites these in what
  // was typed, so such a password could never be matched.
  if (charLength(password) > kLoginPasswordLength) {
    return "the password is longer than 40 characters (the login reads no more)";
  }
  if (password.find('"') != std::string::npos || password.find("<%") != std::string::npos ||
      password.find("%>") != std::string::npos) {
    return "the password holds a double quote, \"<%\" or \"%>\" (the login form changes them)";
  }
  return "";
}

std::string randomPassword() {
  // 57 characters: I, O, l, 0 and 1 are left out, being easily misread. Twenty of these letters
  // and digits also pass every test of passwordProblem.
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::random_device source;
  std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
  std::string password;
  for (int i = 0; i < 20; ++i) password += kAlphabet[pick(source)];
  return password;
}

std::string storedPassword(const std::string& password, PasswordStorage storage) {
  return storage == PasswordStorage::kHashed ? hashPassword(password) : password;
}

bool hasServerStore(const std::string& folder) {
  return !GetIniValue(kSettingsSection, kStoreKey, settingsPath(folder)).empty();
}

// Applies the settings file's limits as passwordProblem does, but none of the login's: more than
// 40 characters or a double quote in the middle is no problem here.
std::string storeSettingProblem(const std::string& connectionString) {
  if (!isServerStore(connectionString)) {
    return "the store needs an ODBC connection string (Driver=... or DSN=...)";
  }
  if (!isValidUtf8(connectionString) ||
      gbkToUtf8(utf8ToGbk(connectionString)) != connectionString) {
    return "the store's connection string holds characters GBK cannot store";
  }
  if (connectionString.find_first_of("\r\n") != std::string::npos) {
    return "the store's connection string holds a line break";
  }
  if (utf8ToGbk(connectionString).size() > kIniValueLimit) {
    return "the store's connection string is longer than 254 bytes in GBK";
  }
  if (kIniBlanks.find(connectionString.front()) != std::string_view::npos ||
      kIniBlanks.find(connectionString.back()) != std::string_view::npos ||
      connectionString.front() == '"' || connectionString.front() == '\'') {
    return "the store's connection string starts or ends with a blank or a quote";
  }
  return "";
}

namespace {

// Runs `work`; "" when it ran through, else the error's message after `context`.
template <typename Work>
std::string reported(std::string_view context, Work work) {
  // Only exceptions derived from std::exception become text; others pass through.
  try {
    work();
    return "";
  } catch (const std::exception& e) {
    return std::string(context) + e.what();
  }
}

}  // namespace

std::string prepareStoreOnServer(const std::string& connectionString, bool& created) {
  return reported("the store server: ", [&] {
    std::unique_ptr<EngineSession> server = openEngine(connectionString);
    // Assigned only when nothing was thrown, so after a failure `created` keeps the caller's
    // value.
    created = prepareServerStore(*server);
  });
}

std::string copyIntoServerStore(const std::string& source, const std::string& target,
                                size_t& copied) {
  bool created = false;
  if (std::string problem = prepareStoreOnServer(target, created); !problem.empty()) {
    return problem;
  }
  // Declared outside the lambda so that the session that counted the rows stays open for the copy.
  std::unique_ptr<EngineSession> to;
  std::string problem = reported("the store server: ", [&] {
    to = openEngine(target);
    if (size_t rows = chartRowCount(*to); rows > 0) {
      throw std::runtime_error("its table 图表 already holds " + std::to_string(rows) +
                               " charts; nothing was copied");
    }
  });
  if (!problem.empty()) return problem;
  // The context is empty because an error here can come from the source as well as from the
  // server.
  return reported("", [&] {
    std::unique_ptr<EngineSession> from = openEngine(source, DataAccess::kReadOnly);
    copied = copyChartRows(*from, *to);
  });
}

InstallResult createInstallation(const std::string& folder, const std::string& password,
                                 PasswordStorage storage, std::string_view markup,
                                 std::string_view forbid, std::string_view serverStore) {
  if (std::string problem = passwordProblem(password); !problem.empty()) return failure(problem);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return failure(folder + ": " + ec.message());
  const std::string store = folder + "/orvo.mdb";
  const std::string settings = folder + "/system.ini";
  for (const auto& path : {store, settings}) {
    // symlink_status does not follow links, so a dangling link counts as an existing file too.
    if (fs::exists(fs::symlink_status(path))) {
      return failure(path + " already exists; nothing was changed");
    }
  }

  if (serverStore.empty()) {
    if (std::string error = createDatabaseFile(store, std::string(assets::kSchemaSql));
        !error.empty()) {
      return failure(error);
    }
  }
  if (std::string error = writeNewFile(
          settings, settingsText(storedPassword(password, storage), markup, forbid, serverStore));
      !error.empty()) {
    // Only a store made by this call is removed; the test above refused one that was there before.
    if (serverStore.empty()) fs::remove(store, ec);
    return failure(error);
  }
  return {true, ""};
}

}  // namespace orvo
