// Creating an installation folder: the chart store orvo.mdb from the built-in schema and the
// settings file system.ini (GBK). Nothing that exists is ever overwritten.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

struct InstallResult {
  bool ok = false;
  std::string message;  // why it failed
};

// Why `password` cannot be the administrator password, or "" when it can.
std::string passwordProblem(const std::string& password);

// A random password of 20 letters and digits from the system's random source.
std::string randomPassword();

// How system.ini keeps the administrator password: as its Argon2id hash (what the commands
// write), or as the plain text (settings files written by hand; test fixtures).
enum class PasswordStorage { kHashed, kPlain };

// The value system.ini stores for `password`.
std::string storedPassword(const std::string& password, PasswordStorage storage);

// The forbidden-word list of installations made before `init` wrote kInitForbiddenWords
// (what every installation made without a list of its own gets).
inline constexpr std::string_view kClassicForbiddenWords =
    "delete,drop,update,insert,alter,create,exec,truncate";
// The list `orvo-graph init` writes: the classic words and the other two that start a
// statement which writes rows (replace, merge).
inline constexpr std::string_view kInitForbiddenWords =
    "delete,drop,update,insert,alter,create,exec,truncate,replace,merge";

// Creates `folder` (and its parents) when needed, then orvo.mdb and system.ini in it, with the
// key markup set to `markup` when it is not empty (without it, charts are drawn in VML) and
// the forbidden-word list `forbid` (kClassicForbiddenWords when it is empty).
// Refuses, changing nothing, when either file is already there or the password is one the
// login could never match (passwordProblem).
InstallResult createInstallation(const std::string& folder, const std::string& password,
                                 PasswordStorage storage, std::string_view markup = {},
                                 std::string_view forbid = {});

}  // namespace orvo
