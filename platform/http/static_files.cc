// Resolving request paths under the web root, reading files and their content types.
#include "platform/http/static_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace orvo {

namespace {

// Maps a request path to a file in two stages: candidate() joins the path's segments to the web
// root without touching the file system, then resolve() follows the links and checks where the
// file really lies. Both folders are made canonical once, at construction, because isWithin()
// compares names only and would misjudge a folder spelled through a link. A web root that is empty
// or cannot be resolved serves nothing.
fs::path canonicalOrEmpty(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  fs::path canonical = fs::canonical(folder, ec);
  return ec ? fs::path() : canonical;
}

}  // namespace

// Compares whole path components, not text: "/srv/www2/a" is not within "/srv/www". An empty
// `folder` holds every path.
bool isWithin(const fs::path& path, const fs::path& folder) {
  auto [folderEnd, pathEnd] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folderEnd == folder.end();
}

StaticFiles::StaticFiles(const std::string& webRoot, const std::string& installationFolder)
    : root_(canonicalOrEmpty(webRoot)), forbidden_(canonicalOrEmpty(installationFolder)) {}

std::optional<fs::path> StaticFiles::candidate(std::string_view decodedPath) const {
  if (root_.empty() || decodedPath.find('\0') != std::string_view::npos) return std::nullopt;
  // Built from its segments one by one, so that no segment can make the path absolute.
  fs::path candidate = root_;
  while (!decodedPath.empty()) {
    size_t slash = decodedPath.find('/');
    std::string_view segment = decodedPath.substr(0, slash);
    decodedPath =
        slash == std::string_view::npos ? std::string_view() : decodedPath.substr(slash + 1);
    if (segment == "..") return std::nullopt;
    // "/css//./a.css" thus names the same file as "/css/a.css".
    if (segment.empty() || segment == ".") continue;
    candidate /= std::string(segment);
  }
  return candidate;
}

std::optional<fs::path> StaticFiles::resolve(std::string_view decodedPath) const {
  std::optional<fs::path> candidate = this->candidate(decodedPath);
  if (!candidate) return std::nullopt;
  std::error_code ec;
  fs::path file = fs::canonical(*candidate, ec);
  if (ec || !isWithin(file, root_)) return std::nullopt;
  // Without the test for empty, a missing installation folder would count as holding every file
  // and nothing would be served.
  if (!forbidden_.empty() && isWithin(file, forbidden_)) return std::nullopt;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::optional<std::string> StaticFiles::read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  // An empty file sets the fail bit of `bytes`, not of `in`, so it is returned as "" and not as
  // nullopt.
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

std::string_view StaticFiles::contentType(const fs::path& file) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},        {".htm", "text/html"},       {".css", "text/css"},
      {".js", "text/javascript"},    {".txt", "text/plain"},      {".xml", "text/xml"},
      {".json", "application/json"}, {".gif", "image/gif"},       {".png", "image/png"},
      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},     {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},      {".pdf", "application/pdf"},
  };
  // Only the last extension counts: "a.tar.gz" is looked up as ".gz" and gets the default type.
  std::string extension = lowerText(file.extension().string());
  for (const auto& [ext, type] : kTypes) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

}  // namespace orvo
