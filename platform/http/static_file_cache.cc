// Kept static files, checked against the file system on every request.
#include "platform/http/static_file_cache.h"

#include <sys/stat.h>

namespace orvo {

StaticFileCache::StaticFileCache(StaticFiles files, size_t fileLimit, size_t totalLimit,
                                 std::chrono::seconds settle)
    : files_(std::move(files)), fileLimit_(fileLimit), totalLimit_(totalLimit), settle_(settle) {}

std::optional<FileVersion> StaticFileCache::identityOf(const std::string& path) {
  std::optional<FileVersion> version = fileVersion(path);
  if (!version || !S_ISREG(version->mode)) return std::nullopt;
  return version;
}

std::optional<StaticFileCache::File> StaticFileCache::load(std::string_view decodedPath) {
  std::optional<std::filesystem::path> candidate = files_.candidate(decodedPath);
  if (!candidate) return std::nullopt;
  std::string key = candidate->string();
  // A path that leads to no regular file now would not resolve to one either.
  std::optional<FileVersion> identity = identityOf(key);
  if (!identity) return std::nullopt;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.identity == *identity) return it->second.file;
  }
  std::optional<std::filesystem::path> file = files_.resolve(decodedPath);
  std::optional<std::string> bytes = file ? StaticFiles::read(*file) : std::nullopt;
  if (!bytes) return std::nullopt;
  File loaded{std::make_shared<std::string>(std::move(*bytes)),
              StaticFiles::contentType(*file)};
  // The identity was taken before the bytes were read: a change since then makes the next
  // request read the file again.
  if (loaded.bytes->size() <= fileLimit_ && settledFor(*identity, settle_)) keep(key, *identity, loaded);
  return loaded;
}

void StaticFileCache::keep(const std::string& key, const FileVersion& identity, const File& file) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) {
    bytes_ -= it->second.file.bytes->size();
    entries_.erase(it);
  }
  if (bytes_ + file.bytes->size() > totalLimit_) {
    entries_.clear();
    bytes_ = 0;
  }
  entries_.emplace(key, Entry{identity, file});
  bytes_ += file.bytes->size();
}

}  // namespace orvo
