// The console's notice script served by the program itself: the installation's notice.js
// when there is one, read again on every request, else an empty notice.
#include "app/notice_script.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/routes.h"
#include "console/installation_settings.h"
#include "tests/http/running_host.h"
#include "tests/support/installation.h"

namespace orvo {
namespace {

// One test takes a single installation folder through four states in turn: no notice.js, a valid
// one, an oversized one, and a directory of that name. The first two are checked over HTTP against
// a running host, the last two by calling noticeScript on the same folder.
constexpr std::string_view kEmptyNotice = "var __minisite__zorka__ = '';\n";

TEST(NoticeScript, IsTheOperatorsFileOrAnEmptyNotice) {
  testing::Installation inst;
  HttpHostOptions options;
  options.installationFolder = inst.folder();
  options.builtInFiles = builtInFiles(inst.folder());
  testing::RunningHost server(inst.registry(), hostRoutes(), options);
  auto client = server.client();
  const std::string path(NoticeScriptUrl);

  auto none = client.Get(path);
  // ASSERT rather than EXPECT: without a response the result holds nothing to dereference below.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 200);
  EXPECT_EQ(none->body, kEmptyNotice);
  EXPECT_EQ(none->get_header_value("Content-Type"), "text/javascript; charset=utf-8");

  const std::string notice = "var __minisite__zorka__ = '<b>今日维护</b>';\n";
  inst.dir().write("notice.js", notice);
  auto given = client.Get(path);
  ASSERT_TRUE(given);
  EXPECT_EQ(given->body, notice) << "a new notice shows without a restart";

  // One byte over the limit, the smallest size that must be refused.
  inst.dir().write("notice.js", std::string(kNoticeFileLimit + 1, ' '));
  EXPECT_EQ(noticeScript(inst.folder()), kEmptyNotice) << "an oversized file is not served";
  // The oversized file has to go first, since create_directory throws when a regular file holds
  // the name.
  std::filesystem::remove(inst.dir().file("notice.js"));
  std::filesystem::create_directory(inst.dir().file("notice.js"));
  EXPECT_EQ(noticeScript(inst.folder()), kEmptyNotice) << "a folder of that name is no notice";
}

}  // namespace
}  // namespace orvo
