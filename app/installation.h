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

// Creates `folder` (and its parents) when needed, then orvo.mdb and system.ini in it, with the
// key markup set to `markup` when it is not empty (without it, charts are drawn in VML).
// Refuses, changing nothing, when either file is already there.
InstallResult createInstallation(const std::string& folder, const std::string& password,
                                 std::string_view markup = {});

}  // namespace orvo
