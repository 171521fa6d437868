// orvo-graph render DIR ID [options]: draws one stored chart without a server. The chart
// route runs in a page of the in-memory host, for a visitor who is not logged in, and the
// page goes to stdout.
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "app/commands.h"
#include "app/routes.h"
#include "component/graph.h"
#include "platform/page_objects.h"
#include "platform/page.h"
#include "platform/text.h"

namespace orvo {

namespace {

constexpr std::string_view kRenderUsage =
    "usage: orvo-graph render DIR ID [--time1 T --time2 T --str1 S --str2 S --int1 N --int2 N]\n"
    "                         [--charset utf-8|gbk]\n"
    "\n"
    "Draws the chart ID of the installation DIR as a visitor who is not logged in sees it\n"
    "and writes the page to stdout (UTF-8, or GBK with --charset gbk). The options give the\n"
    "values of the statement's tags; each takes the next word as it stands, even one that\n"
    "starts with \"-\". An option left out is empty text (0 for --int1 and --int2).\n"
    "\n"
    "exit status: 0 the page ran to its end (also when it shows the chart's own error\n"
    "message), 1 an error left the page (the page is written with its error block),\n"
    "2 bad arguments.\n";

constexpr std::string_view kTagOptions[] = {"time1", "time2", "str1", "str2", "int1", "int2"};

struct RenderOptions {
  std::string folder;
  std::string id;
  std::map<std::string, std::string> fields;  // request field -> value
  bool gbk = false;
};

bool isTagOption(std::string_view name) {
  for (std::string_view tag : kTagOptions) {
    if (tag == name) return true;
  }
  return false;
}

// A whole number that fits a 16-bit signed integer, written as digits with an optional "-".
bool isInt16Text(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= -32768 && value <= 32767;
}

// Reads the arguments into `options`; returns "" when they are sound, else what is wrong.
std::string parseArguments(const Args& args, RenderOptions& options) {
  std::string* positional[] = {&options.folder, &options.id};
  size_t positionals = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word.starts_with("--")) {
      std::string name = word.substr(2);
      if (!isTagOption(name) && name != "charset") return "unknown option '" + word + "'";
      if (i + 1 >= args.size()) return word + " needs a value";
      const std::string& value = args[++i];
      if (name != "charset") {
        options.fields[name] = value;
      } else if (equalsNoCase(value, "gbk") || equalsNoCase(value, "utf-8")) {
        options.gbk = equalsNoCase(value, "gbk");
      } else {
        return "--charset must be utf-8 or gbk, not '" + value + "'";
      }
    } else if (positionals < 2) {
      *positional[positionals++] = word;
    } else {
      return "unexpected argument '" + word + "'";
    }
  }
  if (positionals < 1) return "the installation folder DIR is missing";
  if (positionals < 2) return "the chart id ID is missing";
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

bool isHelpWord(std::string_view word) { return word == "--help" || word == "-h"; }

}  // namespace

int renderCommand(const Args& args, std::ostream& out, std::ostream& err) {
  // --help counts only where it is not the value of an option.
  for (size_t i = 0; i < args.size(); ++i) {
    if (isHelpWord(args[i])) {
      out << kRenderUsage;
      return 0;
    }
    if (args[i].starts_with("--")) ++i;
  }
  RenderOptions options;
  if (std::string problem = parseArguments(args, options); !problem.empty()) {
    err << "orvo-graph render: " << problem << "\n" << kRenderUsage;
    return 2;
  }

  Registry registry;
  registerGraph(registry, std::filesystem::absolute(options.folder).lexically_normal().string());
  Page page(registry, std::make_shared<MemRequest>(chartQuery(options)),
            std::make_shared<MemSession>(), std::make_shared<MemApplication>());
  PageResult result = page.run(*findRoute("/tu_dll.asp"));
  out << (options.gbk ? utf8ToGbk(result.body) : result.body);
  out.flush();
  return result.error ? 1 : 0;
}

}  // namespace orvo
