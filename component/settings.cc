// Settings load, the logged-in test and the markup setting.
#include "component/settings.h"

#include <cctype>
#include <map>
#include <mutex>

#include "component/ini_reader.h"
#include "component/settings_file.h"
#include "platform/convert.h"
#include "platform/text.h"

namespace orvo {

// Turns the text of a settings file into shared page settings and answers the login and markup
// questions that rest on them. currentPageSettings parses again only when settings_file hands out
// a different text object. loadSettings copies the password and word list into a session that has
// no password, and isLoggedIn then compares values of the session alone. The markup stays out of
// the session; chooseMarkup combines it with the User-Agent.
std::string settingsPath(const std::string& folder) { return folder + "/system.ini"; }

namespace {

// The values parsed from one kept text of a settings file. The text's identity tells the
// version: settings_file keeps the same text object for as long as the file is unchanged.
struct ParsedSettings {
  // Holding the text keeps its address from being reused, so equal pointers in currentPageSettings
  // do mean the same text.
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const PageSettings> values;
};

std::shared_ptr<const PageSettings> parsePageSettings(const std::string& text) {
  auto values = std::make_shared<PageSettings>();
  values->password = readIniValue(text, kSettingsSection, kPasswordKey);
  values->forbid = readIniValue(text, kSettingsSection, kForbidKey);
  values->markup = markupSettingOf(readIniValue(text, kSettingsSection, kMarkupKey));
  values->store = readIniValue(text, kSettingsSection, kStoreKey);
  return values;
}

std::mutex parsedMutex;
std::map<std::string, ParsedSettings, std::less<>> parsed;

}  // namespace

std::shared_ptr<const PageSettings> currentPageSettings(const std::string& settingsFile) {
  std::shared_ptr<const std::string> text = currentSettingsText(settingsFile);
  {
    std::lock_guard lock(parsedMutex);
    auto it = parsed.find(settingsFile);
    if (it != parsed.end() && it->second.text == text) return it->second.values;
  }
  // Parsed outside the lock; of two threads that parse a changed file, either keeps it.
  std::shared_ptr<const PageSettings> values = parsePageSettings(*text);
  std::lock_guard lock(parsedMutex);
  // A slower thread may put back values of an older text; the next call then sees another pointer
  // and parses again.
  parsed[settingsFile] = ParsedSettings{std::move(text), values};
  return values;
}

// An empty configured password leaves this true after copySettings, so the next loadSettings
// copies again.
bool needsSettings(const Session& session) { return CStr(session.get(kPasswordKey)).empty(); }

void copySettings(Session& session, const PageSettings& settings) {
  session.set(kPasswordKey, settings.password);
  session.set(kForbidKey, settings.forbid);
}

void loadSettings(Session& session, const std::string& settingsFile) {
  if (needsSettings(session)) copySettings(session, *currentPageSettings(settingsFile));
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
  return currentPageSettings(settingsFile)->markup;
}

bool isVmlBrowser(std::string_view userAgent) {
  constexpr std::string_view kMsie = "MSIE ";
  // An "MSIE " without digits after it is passed over; the first one with digits decides.
  for (size_t at = userAgent.find(kMsie); at != std::string_view::npos;
       at = userAgent.find(kMsie, at + 1)) {
    size_t digits = at + kMsie.size();
    int version = 0;
    size_t end = digits;
    // Three digits at most keep version from overflowing. "MSIE 10.0" stops at the dot with 10 and
    // gives false; "MSIE 9.0" gives 9 and true.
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
  // Under auto, an empty User-Agent gets SVG.
  return isVmlBrowser(userAgent) ? Markup::kVml : Markup::kSvg;
}

}  // namespace orvo
