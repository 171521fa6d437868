// Static files under a web root. A request path resolves only to a regular file that lies,
// after every symbolic link is followed, inside the web root and outside the installation
// folder; everything else is "no such file".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvo {

class StaticFiles {
 public:
  // `webRoot` "" serves nothing. Files inside `installationFolder` are never served, even
  // when the web root holds them.
  StaticFiles(const std::string& webRoot, const std::string& installationFolder);

  // The file for a percent-decoded request path ("/css/site.css"), or nullopt when the path
  // names no servable file: a ".." segment, a NUL byte, a path that is not under the web
  // root once links are followed, a directory, or anything in the installation folder.
  std::optional<std::filesystem::path> resolve(std::string_view decodedPath) const;
  // The path under the web root that a request path names before any link is followed, or
  // nullopt for no web root, a ".." segment or a NUL byte. Not a servable file by itself.
  std::optional<std::filesystem::path> candidate(std::string_view decodedPath) const;

  // The whole file, or nullopt when it cannot be read.
  static std::optional<std::string> read(const std::filesystem::path& file);

  // The Content-Type for a file name, by extension; application/octet-stream when unknown.
  static std::string_view contentType(const std::filesystem::path& file);

 private:
  std::filesystem::path root_;       // canonical; empty when there is no web root
  std::filesystem::path forbidden_;  // canonical installation folder; may be empty
};

// True when `path` is `folder` or lies inside it (both canonical).
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace orvo
