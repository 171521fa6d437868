// Settings load, the logged-in test and the markup setting.
#include "component/settings.h"

#include <cctype>

#include "component/settings_file.h"
#include "platform/convert.h"
#include "platform/text.h"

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

MarkupSetting markupSettingOf(std::string_view value) {
  std::string word = lowerText(value);
  if (word == "svg") return MarkupSetting::kSvg;
  if (word == "auto") return MarkupSetting::kAuto;
  return MarkupSetting::kVml;
}

MarkupSetting readMarkupSetting(const std::string& settingsFile) {
  return markupSettingOf(currentIniValue(kSettingsSection, kMarkupKey, settingsFile));
}

bool isVmlBrowser(std::string_view userAgent) {
  constexpr std::string_view kMsie = "MSIE ";
  for (size_t at = userAgent.find(kMsie); at != std::string_view::npos;
       at = userAgent.find(kMsie, at + 1)) {
    size_t digits = at + kMsie.size();
    int version = 0;
    size_t end = digits;
    while (end < userAgent.size() && end - digits < 3 &&
           std::isdigit(static_cast<unsigned char>(userAgent[end]))) {
      version = version * 10 + (userAgent[end] - '0');
      ++end;
    }
    if (end > digits) return version <= 9;
  }
  return false;
}

Markup chooseMarkup(MarkupSetting setting, std::string_view userAgent) {
  switch (setting) {
    case MarkupSetting::kVml:
      return Markup::kVml;
    case MarkupSetting::kSvg:
      return Markup::kSvg;
    case MarkupSetting::kAuto:
      break;
  }
  return isVmlBrowser(userAgent) ? Markup::kVml : Markup::kSvg;
}

}  // namespace orvo
