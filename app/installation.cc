// A new installation: the store from the built-in schema and the settings file in GBK,
// written so that an existing file is never replaced (the settings file is created
// exclusively) and the password file is readable by its owner only.
#include "app/installation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "app/sqlite_file.h"
#include "assets/assets.h"
#include "component/ini_reader.h"
#include "component/password_hash.h"
#include "component/settings.h"
#include "platform/text.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

InstallResult failure(std::string message) { return {false, std::move(message)}; }

std::string settingsText(const std::string& password, std::string_view markup,
                         std::string_view forbid) {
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
  return utf8ToGbk(text);
}

// Writes a new file that must not exist yet, mode 0600.
std::string writeNewFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return path + ": " + std::strerror(errno);
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = ::close(fd) == 0 && ok;
  return ok ? "" : path + ": write failed";
}

}  // namespace

std::string passwordProblem(const std::string& password) {
  if (password.empty()) return "the password is empty (nobody could log in)";
  if (!isValidUtf8(password)) return "the password is not valid UTF-8 text";
  if (password.find_first_of("\r\n") != std::string::npos) return "the password holds a line break";
  std::string gbk = utf8ToGbk(password);
  if (gbkToUtf8(gbk) != password) return "the password holds characters GBK cannot store";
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

InstallResult createInstallation(const std::string& folder, const std::string& password,
                                 PasswordStorage storage, std::string_view markup,
                                 std::string_view forbid) {
  if (std::string problem = passwordProblem(password); !problem.empty()) return failure(problem);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return failure(folder + ": " + ec.message());
  const std::string store = folder + "/orvo.mdb";
  const std::string settings = folder + "/system.ini";
  for (const auto& path : {store, settings}) {
    if (fs::exists(fs::symlink_status(path))) {
      return failure(path + " already exists; nothing was changed");
    }
  }

  if (std::string error = createDatabaseFile(store, std::string(assets::kSchemaSql));
      !error.empty()) {
    return failure(error);
  }
  if (std::string error =
          writeNewFile(settings, settingsText(storedPassword(password, storage), markup, forbid));
      !error.empty()) {
    fs::remove(store, ec);
    return failure(error);
  }
  return {true, ""};
}

}  // namespace orvo
