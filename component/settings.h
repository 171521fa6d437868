// The installation's settings in the visitor's session: the administrator password and the
// forbidden-word list, copied from system.ini once per session, and the logged-in test. Also
// the markup of charts, read from system.ini on every page that draws one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace orvo {

inline constexpr std::string_view kSettingsSection = "配置信息";
inline constexpr std::string_view kPasswordKey = "System_pass";
inline constexpr std::string_view kForbidKey = "forbid";
inline constexpr std::string_view kEnteredPasswordKey = "pass";
// The store: empty or absent for the local file orvo.mdb, else the ODBC connection string of
// the store's database on a server.
inline constexpr std::string_view kStoreKey = "store";
// The console login takes at most this many characters of a typed password.
inline constexpr size_t kLoginPasswordLength = 40;

// The settings file of a component folder.
std::string settingsPath(const std::string& folder);

// The setting `markup` of section 配置信息: "vml", "svg" or "auto" (VML for Internet Explorer 9
// and older, SVG for every other browser), read without regard to case.
inline constexpr std::string_view kMarkupKey = "markup";
enum class MarkupSetting { kVml, kSvg, kAuto };

// The values of section 配置信息 that pages use, as one version of the settings file gives
// them (a missing or unreadable file, or a missing key: empty texts and vml).
struct PageSettings {
  std::string password;  // System_pass
  std::string forbid;    // the forbidden-word list
  MarkupSetting markup = MarkupSetting::kVml;
  std::string store;  // the store's connection string; "" for the local file
};

// The page settings of `settingsFile` as it is now: one stat of the file; the file is read
// and its values parsed only when it changed since the last call (component/settings_file.h).
// Never null; the values are immutable and shared. May be called from several worker threads
// at once.
std::shared_ptr<const PageSettings> currentPageSettings(const std::string& settingsFile);

// True when the session holds no password yet, so a page copies the settings into it.
bool needsSettings(const Session& session);
// Copies the password and the word list of `settings` into the session.
void copySettings(Session& session, const PageSettings& settings);

// When the session holds no password yet, copies the password and the word list of the
// settings file into the session; otherwise leaves the session as it is. A missing or
// unreadable file (a folder in its place, say), section or key gives empty values. The file
// is read only when it changed since it was last read (component/settings_file.h), so a new
// session costs a stat, not a read.
void loadSettings(Session& session, const std::string& settingsFile);

// True when the entered password is not empty and equals the configured one, exactly.
bool isLoggedIn(const Session& session);

// The markup charts are drawn in: VML (the component's own markup, drawn by Internet Explorer
// up to version 9), SVG (every current browser), or one of the chart images, never chosen by
// the setting: a standalone SVG document of the chart alone, or its PNG image (at the scale
// the page's request asks, images/png_scale.h).
enum class Markup { kVml, kSvg, kSvgDocument, kPng };

// The markup setting of a settings file. A missing file or key, and a value that is none of
// the three words, are vml: the markup the component has always written.
MarkupSetting readMarkupSetting(const std::string& settingsFile);
// The setting a value of the key stands for (the same rules).
MarkupSetting markupSettingOf(std::string_view value);

// True for the User-Agent of Internet Explorer 9 or older: "MSIE N" with N <= 9 (IE 10 says
// "MSIE 10.0", IE 11 has no "MSIE" at all).
bool isVmlBrowser(std::string_view userAgent);

// The markup of a page whose request carries `userAgent` (empty for none).
Markup chooseMarkup(MarkupSetting setting, std::string_view userAgent);

}  // namespace orvo
