// The notice script: the installation's notice.js, or the empty notice.
#include "app/notice_script.h"

#include <fstream>
#include <iterator>

namespace orvo {

std::string noticeScript(const std::string& folder) {
  static const std::string kEmptyNotice = "var __minisite__zorka__ = '';\n";
  std::ifstream file(folder + "/" + std::string(kNoticeFile), std::ios::binary);
  if (!file) return kEmptyNotice;
  std::string bytes;
  char buffer[16 << 10];
  // The last block is usually short: read then fails, but gcount still tells how many bytes came.
  // A file of 20000 bytes gives 16384, then 3616, then 0, which ends the loop.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(file.gcount()));
    if (bytes.size() > kNoticeFileLimit) return kEmptyNotice;
  }
  return file.bad() ? kEmptyNotice : bytes;
}

}  // namespace orvo
