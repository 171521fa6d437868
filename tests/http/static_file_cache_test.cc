// The kept static files: whatever happens to a file after it was kept (new bytes of the same
// size, another file renamed over it, a link turned elsewhere, removal), the next request
// gets what the file system holds now, and never a file the web root may not serve.
#include "platform/http/static_file_cache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dispatch.h"
#include "tests/http/running_host.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class StaticFileCacheTest : public ::testing::Test {
 protected:
  StaticFileCacheTest() {
    fs::create_directories(web.file("inst"));
    web.write("inst/system.ini", "System_pass=secret");
    outside.write("secret.txt", "secret");
  }
  // Files are kept at once (no settling time), so that every change below meets a kept file.
  StaticFileCache cache(size_t fileLimit = 1 << 20, size_t totalLimit = 16 << 20,
                        std::chrono::seconds settle = std::chrono::seconds(0)) {
    return StaticFileCache(StaticFiles(web.path(), web.file("inst")), fileLimit, totalLimit,
                           settle);
  }
  static std::string bytesOf(const std::optional<StaticFileCache::File>& file) {
    return file ? *file->bytes : "(none)";
  }
  TempDir web, outside;
};

TEST_F(StaticFileCacheTest, EveryChangeToAKeptFileIsSeen) {
  StaticFileCache files = cache();
  web.write("a.txt", "first");
  ASSERT_EQ(bytesOf(files.load("/a.txt")), "first");
  EXPECT_EQ(files.load("/a.txt")->contentType, "text/plain");

  web.write("a.txt", "second, longer");
  EXPECT_EQ(bytesOf(files.load("/a.txt")), "second, longer");

  web.write("b.txt", "SECOND, LONGER");  // the same size, another inode
  fs::rename(web.file("b.txt"), web.file("a.txt"));
  EXPECT_EQ(bytesOf(files.load("/a.txt")), "SECOND, LONGER");

  fs::remove(web.file("a.txt"));
  EXPECT_EQ(bytesOf(files.load("/a.txt")), "(none)");
}

TEST_F(StaticFileCacheTest, AFileChangedJustNowIsNotKeptWithTimesThatMayRepeat) {
  // Two writes within one tick of the file system's clock leave the same times and size.
  StaticFileCache files = cache(1 << 20, 16 << 20, std::chrono::seconds(2));
  for (const char* bytes : {"one", "two", "six"}) {
    web.write("fresh.txt", bytes);
    EXPECT_EQ(bytesOf(files.load("/fresh.txt")), bytes);
  }
}

TEST_F(StaticFileCacheTest, AKeptPathThatNowLeadsOutOfTheWebRootServesNothing) {
  StaticFileCache files = cache();
  web.write("page.txt", "inside");
  fs::create_symlink(web.file("page.txt"), web.file("link.txt"));
  ASSERT_EQ(bytesOf(files.load("/link.txt")), "inside");
  fs::remove(web.file("link.txt"));
  fs::create_symlink(outside.file("secret.txt"), web.file("link.txt"));
  EXPECT_EQ(bytesOf(files.load("/link.txt")), "(none)");
  fs::remove(web.file("link.txt"));
  fs::create_symlink(web.file("inst/system.ini"), web.file("link.txt"));
  EXPECT_EQ(bytesOf(files.load("/link.txt")), "(none)");
  using namespace std::string_view_literals;
  for (std::string_view path : {"/inst/system.ini"sv, "/inst"sv, "/../x"sv, "/page.txt\0x"sv}) {
    EXPECT_EQ(bytesOf(files.load(path)), "(none)") << path;
  }
}

TEST_F(StaticFileCacheTest, FilesBeyondTheLimitsAreStillServedWhole) {
  StaticFileCache files = cache(8, 12);
  web.write("big.txt", "more than eight bytes");
  web.write("a.txt", "aaaaaaa");
  web.write("b.txt", "bbbbbbb");  // a and b together exceed the whole bound
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(bytesOf(files.load("/big.txt")), "more than eight bytes");
    EXPECT_EQ(bytesOf(files.load("/a.txt")), "aaaaaaa");
    EXPECT_EQ(bytesOf(files.load("/b.txt")), "bbbbbbb");
  }
  web.write("a.txt", "AAAAAAAA");
  EXPECT_EQ(bytesOf(files.load("/a.txt")), "AAAAAAAA");
}

// Through the host: a file too large to keep and a small one, whole and in ranges, each time.
TEST_F(StaticFileCacheTest, TheHostServesKeptAndUnkeptFilesAlike) {
  std::string big(3 << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>('a' + i % 26);
  web.write("big.txt", big);
  web.write("small.txt", "small file");
  Registry registry;
  HttpHostOptions options;
  options.webRoot = web.path();
  options.installationFolder = web.file("inst");
  testing::RunningHost server(registry, {}, options);
  auto client = server.client();
  for (int round = 0; round < 2; ++round) {
    auto whole = client.Get("/big.txt");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_TRUE(whole->body == big) << "round " << round;
    auto part = client.Get("/big.txt", {{"Range", "bytes=4093-4099"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, big.substr(4093, 7));
    auto small = client.Get("/small.txt", {{"Range", "bytes=-4"}});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->body, "file");
    EXPECT_EQ(client.Get("/small.txt")->body, "small file");
  }
}

}  // namespace
}  // namespace orvo
