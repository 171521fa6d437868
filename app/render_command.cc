// orvo-graph render DIR ID [options]: draws one stored chart without a server, for scheduled
// reports. The route of the chosen format (the chart page, or the SVG, PNG or CSV of the chart
// images) runs in a page of the in-memory host, for a visitor who is not logged in, and its
// bytes go to stdout or to the file of -o.
#include <charconv>
#include <filesystem>
#include <fstream>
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
       {"--format", "html|svg|png|csv",
        "what to write (default html): the chart page, the chart as a standalone SVG\n"
        "document or as PNG, or the statement's rows as CSV (UTF-8 with BOM)"},
       {"--scale", "1|2|3", "the size of a PNG in multiples of the chart's (default 1)"},
       {"-o", "FILE", "write the bytes to FILE instead of stdout"},
       {"--charset", "utf-8|gbk", "charset of the page written (default utf-8; html only)"},
       {"--markup", "svg|vml",
        "the markup of the chart page (default: the installation's setting markup,\n"
        "with auto taken as svg: there is no browser to ask)"}},
      "Draws the chart ID of the installation DIR as a visitor who is not logged in sees it\n"
      "and writes it to stdout (or FILE). The options give the values of the statement's tags;\n"
      "each takes the next word as it stands, even one that starts with \"-\". An option left\n"
      "out is empty text (0 for --int1 and --int2).\n",
      "exit status: 0 the page ran to its end (also when it shows the chart's own error\n"
      "message), or the image or CSV was written; 1 an error left the page (the page is\n"
      "written with its error block), or the chart gives no image or CSV (no such chart, or\n"
      "it fails: the reason goes to stderr and nothing is written), or FILE cannot be\n"
      "written; 2 bad arguments.\n"};
  return spec;
}

constexpr std::string_view kTagOptions[] = {"time1", "time2", "str1", "str2", "int1", "int2"};

struct RenderOptions {
  std::string folder;
  std::string id;
  std::map<std::string, std::string> fields;  // request field -> value
  PageCharset charset = PageCharset::kUtf8;
  std::optional<Markup> markup;  // --markup; else the installation's setting
  std::string route = "/tu_dll.asp";   // of --format
  std::string scale;                   // --scale, "" when not given
  std::optional<std::string> outputFile;  // -o
};

// The route of a --format word, "" for an unknown word.
std::string routeOfFormat(const std::string& word) {
  if (word == "html") return "/tu_dll.asp";
  if (word == "svg") return "/chart.svg";
  if (word == "png") return "/chart.png";
  if (word == "csv") return "/chart.csv";
  return "";
}

// Reads --format, --scale and -o; returns "" when they are sound, else what is wrong.
std::string readOutputOptions(const ParsedArgs& args, RenderOptions& options) {
  if (const std::string* format = args.value("--format")) {
    options.route = routeOfFormat(lowerText(*format));
    if (options.route.empty()) return "--format needs html, svg, png or csv, not '" + *format + "'";
  }
  if (const std::string* scale = args.value("--scale")) {
    if (*scale != "1" && *scale != "2" && *scale != "3") {
      return "--scale needs 1, 2 or 3, not '" + *scale + "'";
    }
    options.scale = *scale;
  }
  if (const std::string* file = args.value("-o")) options.outputFile = *file;
  return "";
}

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
  if (std::string problem = readOutputOptions(args, options); !problem.empty()) return problem;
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
  if (!options.scale.empty()) query.add("scale", options.scale);
  return query;
}

// The bytes of the page: a page of HTML in the charset asked for, data as it is. Only a
// conversion makes new bytes (kept in `converted`); otherwise they are the page's own, not a
// copy, so a large chart is not held twice.
const std::string& bytesOf(const PageResult& result, PageCharset charset, std::string& converted) {
  if (!result.contentType.empty() || charset != PageCharset::kGbk) return result.body;
  converted = utf8ToGbk(result.body);
  return converted;
}

// Writes the bytes to -o's file or to `out`; returns false (with the reason on `err`) when the
// file cannot be written.
bool writeOutput(const RenderOptions& options, const std::string& bytes, std::ostream& out,
                 std::ostream& err) {
  if (!options.outputFile) {
    out << bytes;
    out.flush();
    return true;
  }
  std::ofstream file(*options.outputFile, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.close();
  if (!file) {
    err << "orvo-graph render: cannot write '" << *options.outputFile << "'\n";
    return false;
  }
  return true;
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
  Page page(registry, std::make_shared<PageRequest>(chartQuery(options)),
            std::make_shared<PageSession>(), std::make_shared<PageApplication>());
  PageResult result = page.run(*findRoute(options.route));
  if (!result.error && result.status != 200) {
    // An image or CSV that the chart does not give: its reason, and no bytes.
    err << "orvo-graph render: " << result.status << " " << result.body << "\n";
    return 1;
  }
  std::string converted;
  if (!writeOutput(options, bytesOf(result, options.charset, converted), out, err)) return 1;
  return result.error ? 1 : 0;
}

}  // namespace orvo
