// The settings of the rendered-answer cache of the HTTP host, in section 配置信息 of
// system.ini: `cache_seconds` (how long a rendered chart answer is kept; 0, the default, keeps
// none) and `cache_mb` (the most the kept answers take in total, in MiB; default 64). The
// component itself keeps no cache; the host reads these.
//
// Thread safety: may be called from several worker threads at once (the file is read through
// component/settings_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

inline constexpr std::string_view kCacheSecondsKey = "cache_seconds";
inline constexpr std::string_view kCacheMegabytesKey = "cache_mb";

struct CacheSettings {
  int64_t seconds = 0;     // 0: the cache is off
  int64_t megabytes = 64;  // at least 1
};

// The settings of a settings file as it is now. A missing file or key is the default; so is a
// value that is not a whole number in decimal (blanks around it allowed), a negative
// cache_seconds, a cache_mb below 1, and a value above 10^9 (no cache keeps answers that long
// or that large).
CacheSettings readCacheSettings(const std::string& settingsFile);

// The same rules over the two values as texts.
CacheSettings cacheSettingsOf(std::string_view seconds, std::string_view megabytes);

}  // namespace orvo
