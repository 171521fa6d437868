// Reading cache_seconds and cache_mb.
#include "component/cache_settings.h"

#include <charconv>
#include <optional>

#include "component/settings.h"
#include "component/settings_file.h"

namespace orvo {

namespace {

// Keeps later arithmetic in range: 10^9 MiB is about 1.05 * 10^15 bytes, well inside int64_t.
constexpr int64_t kLargest = 1'000'000'000;

// A whole decimal number from `least` to kLargest, blanks around it allowed; else nullopt.
std::optional<int64_t> wholeNumber(std::string_view text, int64_t least) {
  size_t first = text.find_first_not_of(" \t");
  // Empty or all blank, so there is no number.
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" ends early and is refused.
  // "+5" is refused too, and a number too large for int64_t sets ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < least || value > kLargest) return std::nullopt;
  return value;
}

}  // namespace

// Each value falls back to its default alone: "abc" with "128" gives 0 seconds and 128 MiB.
CacheSettings cacheSettingsOf(std::string_view seconds, std::string_view megabytes) {
  CacheSettings settings;
  settings.seconds = wholeNumber(seconds, 0).value_or(settings.seconds);
  settings.megabytes = wholeNumber(megabytes, 1).value_or(settings.megabytes);
  return settings;
}

CacheSettings readCacheSettings(const std::string& settingsFile) {
  return cacheSettingsOf(currentIniValue(kSettingsSection, kCacheSecondsKey, settingsFile),
                         currentIniValue(kSettingsSection, kCacheMegabytesKey, settingsFile));
}

}  // namespace orvo
