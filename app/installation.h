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

// True when the settings file of `folder` names a store on a database server (key `store`).
bool hasServerStore(const std::string& folder);

// Why `connectionString` cannot be the setting `store`, or "" when it can: it must name an
// ODBC data source and survive the settings file (GBK, one line, at most 254 bytes).
std::string storeSettingProblem(const std::string& connectionString);

// Makes the store's tables on the server of `connectionString` where they are absent (never
// dropping or emptying one; see prepareServerStore). "" when done, else why not; `created`
// tells whether the table of charts was made now.
std::string prepareStoreOnServer(const std::string& connectionString, bool& created);

// Copies every chart of the store `source` (any store's connection string) into the server
// store `target`, ids kept, after making its tables where absent. Refuses, copying nothing, a
// target whose table of charts already holds rows. "" when done, else why not; `copied` gets
// the number of charts.
std::string copyIntoServerStore(const std::string& source, const std::string& target,
                                size_t& copied);

// Creates `folder` (and its parents) when needed, then orvo.mdb and system.ini in it, with the
// key markup set to `markup` when it is not empty (without it, charts are drawn in VML) and
// the forbidden-word list `forbid` (kClassicForbiddenWords when it is empty). With a
// `serverStore` connection string, system.ini names that store (key `store`) and no orvo.mdb
// is made; the store's tables are the caller's business.
// Refuses, changing nothing, when either file is already there or the password is one the
// login could never match (passwordProblem).
InstallResult createInstallation(const std::string& folder, const std::string& password,
                                 PasswordStorage storage, std::string_view markup = {},
                                 std::string_view forbid = {}, std::string_view serverStore = {});

}  // namespace orvo
