// The chart face remembered across processes: a valid file gives fontconfig's own face and is
// used as it is; a file that is garbled, or written before something fontconfig's answer
// depends on changed, is not used, fontconfig is asked and the file is written again.
#include "images/chart_face_cache.h"

#include <cairo-ft.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "images/chart_face.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using testing::TempDir;

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

ino_t inodeOf(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string textOf(const std::string& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

// The glyphs and advance of a text of Chinese, digits and Latin letters in the face of `match`.
struct Drawn {
  std::vector<unsigned long> glyphs;
  double advance = 0;
};
Drawn drawnIn(FcPattern* match) {
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  const cairo_matrix_t size{kChartTextPixels, 0, 0, kChartTextPixels, 0, 0};
  const cairo_matrix_t device{1, 0, 0, 1, 0, 0};
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &device, options);
  std::vector<cairo_glyph_t> glyphs;
  Drawn drawn;
  drawn.advance = layoutGlyphs(font, "销售额 2026年 Sales", glyphs);
  for (const cairo_glyph_t& g : glyphs) drawn.glyphs.push_back(g.index);
  cairo_scaled_font_destroy(font);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
  return drawn;
}

class ChartFaceCache : public ::testing::Test {
 protected:
  ChartFaceCache()
      : config_("XDG_CONFIG_HOME", folder_.file("config")),
        file_(folder_.file("cache/orvo-graph/chart-face")),
        fontconfigs_(matchChartFace("")) {}

  // The face the file gives, checked to be fontconfig's own: every property but the character
  // set, which the file leaves out (only matching reads it).
  void expectFontconfigsFace() {
    Pattern match(matchChartFace(file_));
    ASSERT_TRUE(match);
    Pattern withoutCharacters(FcPatternDuplicate(match.get()));
    FcPatternDel(withoutCharacters.get(), FC_CHARSET);
    Pattern fontconfigsWithout(FcPatternDuplicate(fontconfigs_.get()));
    FcPatternDel(fontconfigsWithout.get(), FC_CHARSET);
    EXPECT_TRUE(FcPatternEqual(withoutCharacters.get(), fontconfigsWithout.get()));
    const Drawn cached = drawnIn(match.get());
    const Drawn own = drawnIn(fontconfigs_.get());
    EXPECT_EQ(cached.glyphs, own.glyphs);
    EXPECT_EQ(cached.advance, own.advance);
  }

  TempDir folder_;
  ScopedEnv config_;  // the user's fontconfig folder, absent until a test makes it
  std::string file_;
  Pattern fontconfigs_;
};

TEST_F(ChartFaceCache, AValidFileGivesFontconfigsFaceAndIsUsedAsItIs) {
  expectFontconfigsFace();  // asked fontconfig and wrote the file
  const ino_t written = inodeOf(file_);
  ASSERT_NE(written, 0u);
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0022, 0u);  // nobody else may write it
  const std::string text = textOf(file_);
  for (int round = 0; round < 2; ++round) {
    expectFontconfigsFace();
    EXPECT_EQ(inodeOf(file_), written) << "the valid file was written again";
  }
  EXPECT_EQ(textOf(file_), text);
}

TEST_F(ChartFaceCache, AGarbledOrStaleFileIsNotUsedAndIsWrittenAgain) {
  struct Case {
    std::string name;
    std::function<void(const std::string& file)> spoil;
  } cases[] = {
      {"empty", [](const std::string& f) { std::ofstream(f, std::ios::trunc); }},
      {"cut in half",
       [](const std::string& f) {
         const std::string text = textOf(f);
         std::ofstream(f, std::ios::trunc) << text.substr(0, text.size() / 2);
       }},
      {"one byte changed",
       [](const std::string& f) {
         std::string text = textOf(f);
         text[text.size() / 3] ^= 1;
         std::ofstream(f, std::ios::trunc) << text;
       }},
      {"not text",
       [](const std::string& f) { std::ofstream(f, std::ios::trunc) << "\x89PNG\r\n"; }},
      {"the user's fontconfig folder made since",
       [this](const std::string&) {
         std::filesystem::create_directories(folder_.file("config/fontconfig"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.file("config"));
    expectFontconfigsFace();
    const ino_t written = inodeOf(file_);
    c.spoil(file_);
    const std::string spoilt = textOf(file_);
    expectFontconfigsFace();
    EXPECT_NE(textOf(file_), spoilt);
    // Written again, it is valid: it is used as it is from now on.
    const ino_t rewritten = inodeOf(file_);
    EXPECT_NE(rewritten, written);
    expectFontconfigsFace();
    EXPECT_EQ(inodeOf(file_), rewritten);
  }
}

TEST_F(ChartFaceCache, AnotherEnvironmentIsNotAnsweredFromTheFile) {
  expectFontconfigsFace();
  const ino_t written = inodeOf(file_);
  {
    const ScopedEnv path("FONTCONFIG_PATH", folder_.path());
    expectFontconfigsFace();
    EXPECT_NE(inodeOf(file_), written);
  }
}

TEST(ChartFaceCacheFile, IsInTheUsersCacheFolder) {
  struct Case {
    const char* cache;  // XDG_CACHE_HOME, nullptr: unset
    const char* home;   // HOME
    std::string file;
  } cases[] = {
      {"/var/cache/u", "/home/u", "/var/cache/u/orvo-graph/chart-face"},
      {nullptr, "/home/u", "/home/u/.cache/orvo-graph/chart-face"},
      {"relative/cache", "/home/u", "/home/u/.cache/orvo-graph/chart-face"},
      {nullptr, nullptr, ""},
      {"", "home/u", ""},
  };
  for (const Case& c : cases) {
    const ScopedEnv cache("XDG_CACHE_HOME", c.cache ? c.cache : "");
    const ScopedEnv home("HOME", c.home ? c.home : "");
    if (!c.cache) ::unsetenv("XDG_CACHE_HOME");
    if (!c.home) ::unsetenv("HOME");
    EXPECT_EQ(chartFaceCacheFile(), c.file)
        << (c.cache ? c.cache : "unset") << " " << (c.home ? c.home : "unset");
  }
}

TEST_F(ChartFaceCache, AFileThatCannotBeWrittenIsNoError) {
  folder_.write("cache", "a file where the folder would be");
  expectFontconfigsFace();
  expectFontconfigsFace();
  EXPECT_EQ(inodeOf(file_), 0u);
  EXPECT_EQ(rememberedFace("", fontconfigs_.get()), nullptr);
}

}  // namespace
}  // namespace orvo
