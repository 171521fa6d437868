// orvo-graph render DIR ID [options]: draws one stored chart without a server. The chart
// route runs in a page of the in-memory host, for a visitor who is not logged in, and the
// page goes to stdout.
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/commands.h"
#include "app/options.h"
#include "app/routes.h"
#include "component/graph.h"
#include "platform/page.h"
#include "platform/page_objects.h"
#include "platform/text.h"

namespace orvo {

namespace {

const CommandSpec& renderSpec() {
  static const CommandSpec spec{
      "render",
      {{"DIR", "the installation folder"}, {"ID", "the chart id"}},
      {{"--time1", "T", "the value of $time_ky1$"},
       {"--time2", "T", "the value of $time_ky2$"},
       {"--str1", "S", "the value of $str_ky1$"},
       {"--str2", "S", "the value of $str_ky2$"},
       {"--int1", "N", "the value of $int_ky1$ (default 0)"},
       {"--int2", "N", "the value of $int_ky2$ (default 0)"},
       {"--charset", "utf-8|gbk", "charset of the page written (default utf-8)"},
       {"--markup", "svg|vml",
        "the markup of the chart (default: the installation's setting markup,\n"
        "with auto taken as svg: there is no browser to ask)"}},
      "Draws the chart ID of the installation DIR as a visitor who is not logged in sees it\n"
      "and writes the page to stdout. The options give the values of the statement's tags;\n"
      "each takes the next word as it stands, even one that starts with \"-\". An option left\n"
      "out is empty text (0 for --int1 and --int2).\n",
      "exit status: 0 the page ran to its end (also when it shows the chart's own error\n"
      "message), 1 an error left the page (the page is written with its error block),\n"
      "2 bad arguments.\n"};
  return spec;
}

constexpr std::string_view kTagOptions[] = {"time1", "time2", "str1", "str2", "int1", "int2"};

struct RenderOptions {
  std::string folder;
  std::string id;
  std::map<std::string, std::string> fields;  // request field -> value
  PageCharset charset = PageCharset::kUtf8;
  std::optional<Markup> markup;  // --markup; else the installation's setting
};

// A whole number that fits a 16-bit signed integer, written as digits with an optional "-".
bool isInt16Text(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= -32768 && value <= 32767;
}

// Reads the parsed arguments into `options`; returns "" when they are sound, else what is
// wrong.
std::string readOptions(const ParsedArgs& args, RenderOptions& options) {
  options.folder = args.positionals[0];
  options.id = args.positionals[1];
  for (std::string_view tag : kTagOptions) {
    if (const std::string* value = args.value("--" + std::string(tag))) {
      options.fields[std::string(tag)] = *value;
    }
  }
  if (std::string problem = readCharsetOption(args, options.charset); !problem.empty()) {
    return problem;
  }
  if (const std::string* markup = args.value("--markup")) {
    const std::string word = lowerText(*markup);
    if (word == "svg") {
      options.markup = Markup::kSvg;
    } else if (word == "vml") {
      options.markup = Markup::kVml;
    } else {
      return "--markup needs svg or vml, not '" + *markup + "'";
    }
  }
  if (!isInt16Text(options.id)) {
    return "the chart id must be a whole number from -32768 to 32767, not '" + options.id + "'";
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options.folder, ec)) {
    return "the installation folder '" + options.folder + "' does not exist";
  }
  if (!std::filesystem::is_regular_file(std::filesystem::path(options.folder) / "orvo.mdb", ec)) {
    return "'" + options.folder + "' holds no chart store orvo.mdb";
  }
  return "";
}

// The request of the chart page: id_tu and the six tag fields, each as the route reads it.
KeyValues chartQuery(const RenderOptions& options) {
  KeyValues query;
  query.add("id_tu", options.id);
  for (std::string_view tag : kTagOptions) {
    auto given = options.fields.find(std::string(tag));
    bool isNumber = tag.starts_with("int");
    query.add(std::string(tag), given != options.fields.end() ? given->second
                                : isNumber                    ? "0"
                                                              : "");
  }
  return query;
}

}  // namespace

int renderCommand(const Args& words, std::ostream& out, std::ostream& err) {
  ParsedArgs args = parseArgs(renderSpec(), words);
  if (auto answered = answerHelpOrProblem(renderSpec(), args, out, err)) return *answered;
  RenderOptions options;
  if (std::string problem = readOptions(args, options); !problem.empty()) {
    return badArguments(renderSpec(), problem, err);
  }

  Registry registry;
  // Without --markup the page follows the setting; the in-memory request carries no
  // User-Agent, so auto gives SVG.
  registerSiteObjects(registry,
                      std::filesystem::absolute(options.folder).lexically_normal().string(),
                      options.markup);
  Page page(registry, std::make_shared<MemRequest>(chartQuery(options)),
            std::make_shared<MemSession>(), std::make_shared<MemApplication>());
  PageResult result = page.run(*findRoute("/tu_dll.asp"));
  out << (options.charset == PageCharset::kGbk ? utf8ToGbk(result.body) : result.body);
  out.flush();
  return result.error ? 1 : 0;
}

}  // namespace orvo
