// The installation's settings in the visitor's session: the administrator password and the
// forbidden-word list, copied from system.ini once per session, and the logged-in test.
#pragma once

#include <string>

#include "platform/host.h"

namespace orvo {

inline constexpr std::string_view kSettingsSection = "配置信息";
inline constexpr std::string_view kPasswordKey = "System_pass";
inline constexpr std::string_view kForbidKey = "forbid";
inline constexpr std::string_view kEnteredPasswordKey = "pass";
// The console login takes at most this many characters of a typed password.
inline constexpr size_t kLoginPasswordLength = 40;

// The settings file of a component folder.
std::string settingsPath(const std::string& folder);

// When the session holds no password yet, copies the password and the word list of the
// settings file into the session; otherwise leaves the session as it is. A missing file,
// section or key gives empty values. The file is read only when it changed since it was last
// read (component/settings_file.h), so a new session costs a stat, not a read.
void loadSettings(Session& session, const std::string& settingsFile);

// True when the entered password is not empty and equals the configured one, exactly.
bool isLoggedIn(const Session& session);

}  // namespace orvo
