// orvo-graph render: a chart page of the in-memory host on stdout, its exit codes and the
// reading of its arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/commands.h"
#include "app/routes.h"
#include "component/settings_file.h"
#include "platform/text.h"
#include "tests/support/child_process.h"
#include "tests/support/command_run.h"
#include "tests/support/installation.h"
#include "tests/support/temp_dir.h"

namespace orvo {
namespace {

using testing::Installation;

const std::string kPrologue =
    "<html xmlns:v=urn:schemas-microsoft-com:vml "
    "xmlns:o=urn:schemas-microsoft-com:office:office><!--[if !mso]><style>"
    "v\\:*         { behavior: url(#default#VML) }o\\:*         { behavior: url(#default#VML) }"
    ".shape       { behavior: url(#default#VML) }</style><![endif]-->"
    "<meta http-equiv=Content-Type content=text/html; charset=gb2312>"
    "<style>TD { FONT-SIZE: 9pt}</style>";
const std::string kChart = kPrologue + "</html>";
const std::string kTypeMismatch = "<br>(Zorka)发生错误,错误描述:<br>类型不匹配";

using testing::CommandResult;

class RenderCommandTest : public ::testing::Test {
 protected:
  RenderCommandTest() {
    inst.exec(
        "CREATE TABLE sales (month TEXT, amount NUMERIC);"
        "INSERT INTO sales VALUES ('Jan', 10);",
        "data.db");
    // Draws (an empty frame, kind 6) only when the tags arrive as the test expects.
    inst.exec(
        "INSERT INTO 图表 (id, 标题, 数据库, sql, 图形类型) VALUES (7, 'T', "
        "'provider=microsoft.jet.oledb.4.0; data source=$path_ky$data.db', "
        "'select month, amount from sales where $int_ky1$ = -7 and ''$str_ky1$'' = ''--x''"
        " and $int_ky2$ = 0 and ''$str_ky2$'' = ''''', 6)");
  }

  static CommandResult render(const Args& args) {
    return testing::runCommand(renderCommand, args);
  }

  // The arguments followed by two readable dates.
  static Args withDates(Args args) {
    for (const char* word : {"--time1", "2008-1-5", "--time2", "2008-1-5 13:05"}) {
      args.emplace_back(word);
    }
    return args;
  }

  Installation inst;
};

TEST_F(RenderCommandTest, WritesTheChartPageAndTakesOptionValuesAsTheyStand) {
  CommandResult r = render(withDates({inst.folder(), "7", "--int1", "-7", "--str1", "--x"}));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kChart) << "no caption: the visitor is not logged in";
  EXPECT_EQ(r.err, "");

  // Other tag values select no rows: the page stays empty and that is still a success.
  CommandResult other = render(withDates({inst.folder(), "7", "--int1", "7", "--str1", "--x"}));
  EXPECT_EQ(other.code, 0);
  EXPECT_EQ(other.out, "");
}

TEST_F(RenderCommandTest, ExitsOneOnlyWhenAnErrorLeavesThePage) {
  // The chart's own error message (no dates given) is a page that ran to its end.
  CommandResult own = render({inst.folder(), "7", "--int1", "-7", "--str1", "--x"});
  EXPECT_EQ(own.code, 0);
  EXPECT_EQ(own.out, kTypeMismatch);

  // A value the method cannot take fails the call itself, as a 500 page would.
  CommandResult failed = render(withDates({inst.folder(), "7", "--int1", "many"}));
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.out.find("类型不匹配"), std::string::npos) << "the page with its error block";
}

TEST_F(RenderCommandTest, WritesGbkWhenAsked) {
  CommandResult r = render({inst.folder(), "7", "--charset", "gbk"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, utf8ToGbk(kTypeMismatch));
  EXPECT_NE(r.out, kTypeMismatch);
  EXPECT_EQ(render({inst.folder(), "7", "--charset", "utf-8"}).out, kTypeMismatch);
}

TEST_F(RenderCommandTest, FollowsTheMarkupSettingWithAutoAsSvgUnlessTold) {
  // A bar chart of the one sales row, drawn in whichever markup the page is in.
  inst.exec(
      "INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES (8, 'T', "
      "'provider=sqlite; data source=$path_ky$data.db', 'select month, amount from sales', "
      "0, 0, 100, 100, 1)");
  auto withMarkup = [&](const std::string& line) {
    std::ofstream ini(inst.folder() + "/system.ini", std::ios::app);
    ini << line << "\n";
    ini.close();
    forgetSettingsLook(inst.folder() + "/system.ini");  // rewritten by this process
  };
  auto drawn = [&](Args extra) {
    Args args = withDates({inst.folder(), "8"});
    args.insert(args.end(), extra.begin(), extra.end());
    CommandResult r = render(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out.starts_with("<!DOCTYPE html>") ? "svg"
           : r.out.starts_with(kPrologue)       ? "vml"
                                                : r.out.substr(0, 60);
  };
  EXPECT_EQ(drawn({}), "vml") << "no key: VML";
  EXPECT_EQ(drawn({"--markup", "svg"}), "svg");
  withMarkup("markup=auto");
  EXPECT_EQ(drawn({}), "svg") << "auto without a browser to ask";
  EXPECT_EQ(drawn({"--markup", "VML"}), "vml");
}

TEST_F(RenderCommandTest, WritesTheChartImagesAndRowsToAFileOrStdout) {
  inst.exec(
      "INSERT INTO 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) VALUES (8, 'T', "
      "'provider=sqlite; data source=$path_ky$data.db', 'select month, amount from sales', "
      "0, 0, 100, 100, 1)");
  testing::TempDir out;
  auto fileOf = [&](const std::string& name) { return testing::readFile(out.file(name)); };
  for (const char* format : {"svg", "png", "csv"}) {
    const std::string name = std::string("chart.") + format;
    CommandResult r =
        render(withDates({inst.folder(), "8", "--format", format, "-o", out.file(name)}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "") << "the bytes went to the file";
    // The same bytes as on stdout, in whichever charset a page would be converted to.
    EXPECT_EQ(fileOf(name),
              render(withDates({inst.folder(), "8", "--format", format, "--charset", "gbk"})).out);
  }
  EXPECT_TRUE(fileOf("chart.svg").starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_TRUE(fileOf("chart.png").starts_with("\x89PNG\r\n\x1a\n"));
  EXPECT_EQ(fileOf("chart.csv"), "\xEF\xBB\xBFmonth,amount\r\nJan,10\r\n");

  // A chart that gives no image: the reason on stderr, exit 1, and no file.
  CommandResult failed = render({inst.folder(), "8", "--format", "png", "-o", out.file("bad.png")});
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.err.find("422 类型不匹配"), std::string::npos) << failed.err;
  EXPECT_FALSE(std::filesystem::exists(out.file("bad.png")));
  EXPECT_NE(render({inst.folder(), "99", "--format", "svg"}).err.find("404"), std::string::npos);
}

TEST_F(RenderCommandTest, BadArgumentsExitWithTwoAndSayWhy) {
  testing::TempDir empty;
  const std::string dir = inst.folder();
  struct Case {
    Args args;
    const char* message;
  } cases[] = {
      {{}, "DIR is missing"},
      {{dir}, "ID is missing"},
      {{dir, "seven"}, "whole number"},
      {{dir, "2.5"}, "whole number"},
      {{dir, "32768"}, "whole number"},
      {{dir, "7", "--frob", "x"}, "unknown option '--frob'"},
      {{dir, "7", "--int1"}, "--int1 needs a value"},
      {{dir, "7", "--charset", "latin1"}, "--charset needs gbk or utf-8"},
      {{dir, "7", "--markup", "auto"}, "--markup needs svg or vml"},
      {{dir, "7", "8"}, "unexpected argument '8'"},
      {{dir, "7", "--format", "gif"}, "--format needs html, svg, png or csv"},
      {{dir, "7", "--format", "png", "--scale", "4"}, "--scale needs 1, 2 or 3"},
      {{dir, "7", "-o"}, "-o needs a value"},
      {{dir + "/nowhere", "7"}, "does not exist"},
      {{empty.path(), "7"}, "holds no chart store orvo.mdb"},
  };
  for (const Case& c : cases) {
    CommandResult r = render(c.args);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
  }
}

TEST_F(RenderCommandTest, HelpIsOfferedAndTheCommandIsListed) {
  CommandResult help = render({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: orvo-graph render DIR ID"), std::string::npos);
  EXPECT_EQ(render({inst.folder(), "7", "--str1", "--help"}).out, kTypeMismatch)
      << "--help as an option's value is that value";

  CommandResult listed = testing::runCommandLine({"--help"});
  EXPECT_EQ(listed.code, 0);
  EXPECT_NE(listed.out.find("render DIR ID"), std::string::npos);
  EXPECT_EQ(testing::runCommandLine({"render", inst.folder(), "7"}).code, 0);
}

// The name and bytes of every file in a folder.
std::map<std::string, std::string> filesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = testing::readFile(entry.path().string());
  }
  return files;
}

// The program as a whole process (set up for one page, its SQLite handles left to the exit)
// writes what the command writes in this process and leaves the installation's files as they
// were: no journal or log left beside them, not a byte changed.
TEST_F(RenderCommandTest, AsAWholeProcessWritesTheSamePageAndLeavesTheFilesAsTheyWere) {
  const Args args = withDates({inst.folder(), "7", "--int1", "-7", "--str1", "--x"});
  const std::string inProcess = render(args).out;
  const auto before = filesOf(inst.folder());
  testing::TempDir logs;
  std::vector<std::string> argv = {ORVO_PROGRAM, "render"};
  argv.insert(argv.end(), args.begin(), args.end());
  for (int run = 0; run < 2; ++run) {  // the second reads what the first left
    testing::ProgramRun r = testing::runProgram(argv, logs.file(std::to_string(run) + ".log"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, inProcess);
    EXPECT_EQ(filesOf(inst.folder()), before);
  }
}

TEST(HostRoutes, NameThePagesTheChartImagesAndTheChartArguments) {
  const Route* chart = findRoute("/tu_dll.asp");
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->progId, "Orvo_Graph.Graph");
  EXPECT_EQ(chart->method, "tu");
  EXPECT_EQ(chart->argumentFields,
            (std::vector<std::string>{"id_tu", "time1", "time2", "str1", "str2", "int1", "int2"}));
  for (const char* path : {"/index.asp", "/field_dll.asp"}) {
    ASSERT_NE(findRoute(path), nullptr) << path;
    EXPECT_TRUE(findRoute(path)->argumentFields.empty());
  }
  EXPECT_EQ(findRoute("/index.asp")->method, "index");
  EXPECT_EQ(findRoute("/field_dll.asp")->method, "field");
  for (auto [path, method] : {std::pair{"/chart.svg", "svg"}, {"/chart.png", "png"},
                              {"/chart.csv", "csv"}}) {
    const Route* image = findRoute(path);
    ASSERT_NE(image, nullptr) << path;
    EXPECT_EQ(image->progId, "Orvo_Graph.ChartImage");
    EXPECT_EQ(image->method, method);
    EXPECT_EQ(image->argumentFields, chart->argumentFields);
  }
  EXPECT_EQ(hostRoutes().size(), 6u);
  EXPECT_EQ(findRoute("/TU_DLL.ASP"), chart);
  EXPECT_EQ(findRoute("/bg1.gif"), nullptr);
}

}  // namespace
}  // namespace orvo
