// Reading old connection strings and finding their files in the old folder.
#include "migrate/data_source_move.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/text.h"

namespace orvo {

namespace {

// Blanks are space, tab, CR and LF; a text of nothing else gives "", returned early because substr
// would throw at npos.
std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The value of `key` (lower case) in a "key=value;key=value" text, "" when it is missing.
std::string valueOf(const std::string& text, const std::string& key) {
  // The first part whose key matches wins. A final part without ";" runs to the end of the text,
  // and start then becomes size + 1, which ends the loop.
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = std::min(text.find(';', start), text.size());
    std::string part = text.substr(start, end - start);
    size_t equals = part.find('=');
    // A part without "=" is passed over. Only its first "=" divides it, so a value may itself
    // contain "=".
    if (equals != std::string::npos && lowerText(trim(part.substr(0, equals))) == key) {
      return trim(part.substr(equals + 1));
    }
    start = end + 1;
  }
  return "";
}

}  // namespace

// Providers match by prefix, so a version suffix such as ".4.0" makes no difference; a missing
// provider reads as "" and ends as kOther.
ChartSource readChartSource(const std::string& dataSource) {
  const std::string provider = lowerText(valueOf(dataSource, "provider"));
  if (provider.starts_with("microsoft.jet.oledb") || provider.starts_with("microsoft.ace.oledb")) {
    std::string path = valueOf(dataSource, "data source");
    // The size test keeps front() and back() off an empty path; quotes go only as a matching pair.
    if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') &&
        path.back() == path.front()) {
      path = path.substr(1, path.size() - 2);
    }
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Needed for a path without a separator: "$path_ky$sales.mdb" loses its first 9 characters and
    // leaves "sales.mdb". With a folder in the path, the cut at the last separator has already
    // removed the prefix.
    if (name.starts_with("$path_ky$")) name = name.substr(9);
    if (!name.empty()) return {SourceKind::kJetFile, name};
    return {};
  }
  if (provider.starts_with("sqloledb") || provider.starts_with("sqlncli") ||
      provider.starts_with("msoledbsql")) {
    return {SourceKind::kSqlServer, ""};
  }
  return {};
}

std::optional<std::string> findByFileName(const std::string& folder, const std::string& fileName) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  // A folder that cannot be opened sets ec, so the loop never starts and the answer is nullopt.
  std::error_code ec;
  const std::string wanted = lowerText(fileName);
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec) && lowerText(it->path().filename().string()) == wanted) {
      found.push_back(fs::relative(it->path(), folder).generic_string());
    }
  }
  if (found.empty()) return std::nullopt;
  // Directory order is unspecified, so among several matches the smallest path is taken: "a/x.mdb"
  // before "b/x.mdb".
  return *std::min_element(found.begin(), found.end());
}

std::string convertedSource(const std::string& relativePath) {
  return "provider=microsoft.jet.oledb.4.0; data source=$path_ky$" + relativePath;
}

}  // namespace orvo
