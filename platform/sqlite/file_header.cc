// The database header: a 16-byte magic text, then at offsets 18 and 19 the file format's write
// and read versions (1 for a rollback journal, 2 for write-ahead logging). A Jet file's first
// page holds its engine's name at bytes 4 to 19.
#include "platform/sqlite/file_header.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace orvo {

namespace {

constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
constexpr size_t kWriteVersionAt = 18;
constexpr size_t kReadVersionAt = 19;
constexpr unsigned char kRollbackJournal = 1;
constexpr size_t kJetNameAt = 4;
constexpr char kJetName[] = "Standard Jet DB";  // with its terminating zero: 16 bytes
constexpr char kAceName[] = "Standard ACE DB";

}  // namespace

bool changesAreWrittenInPlace(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<unsigned char, kReadVersionAt + 1> head{};
  ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  ::close(fd);
  if (got != static_cast<ssize_t>(head.size())) return false;
  return std::memcmp(head.data(), kMagic, sizeof kMagic) == 0 &&
         head[kWriteVersionAt] == kRollbackJournal && head[kReadVersionAt] == kRollbackJournal;
}

bool isJetDatabase(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<char, sizeof kJetName> name{};
  ssize_t got = ::pread(fd, name.data(), name.size(), kJetNameAt);
  ::close(fd);
  if (got != static_cast<ssize_t>(name.size())) return false;
  return std::memcmp(name.data(), kJetName, sizeof kJetName) == 0 ||
         std::memcmp(name.data(), kAceName, sizeof kAceName) == 0;
}

}  // namespace orvo
