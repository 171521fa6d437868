// Settings load and the logged-in test.
#include "component/settings.h"

#include "component/settings_file.h"
#include "platform/convert.h"

namespace orvo {

std::string settingsPath(const std::string& folder) { return folder + "/system.ini"; }

void loadSettings(Session& session, const std::string& settingsFile) {
  if (!CStr(session.get(kPasswordKey)).empty()) return;
  session.set(kPasswordKey, currentIniValue(kSettingsSection, kPasswordKey, settingsFile));
  session.set(kForbidKey, currentIniValue(kSettingsSection, kForbidKey, settingsFile));
}

bool isLoggedIn(const Session& session) {
  std::string entered = CStr(session.get(kEnteredPasswordKey));
  return !entered.empty() && entered == CStr(session.get("system_pass"));
}

}  // namespace orvo
