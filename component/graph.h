// The chart component Graph ("Orvo_Graph.Graph"): one object per page. The host binds it to
// the page with OnStartPage and unbinds it with OnEndPage; every method writes its HTML into
// the page's Response. Its methods are callable by name (late binding) in interface order.
// Thread safety: one Graph belongs to one page; it is not shared between threads.
//
// The methods are defined beside the features they belong to: the page binding and
// settings here, the store operations in store/, the chart driver and renderers in render/,
// the console in console/, the workbench in workbench/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "component/settings.h"
#include "platform/data.h"
#include "platform/dispatch.h"
#include "platform/host.h"
#include "platform/variant.h"

namespace orvo {

class ChartVocabulary;  // render/chart_vocabulary.h

inline constexpr std::string_view kGraphProgId = "Orvo_Graph.Graph";
// Fixed identities of the class, its interface and its type library (Orvo_Graph 1.0).
inline constexpr std::string_view kGraphClassId = "{6E0B2C41-58D3-4A8E-9F1C-3B7D20A4C915}";
inline constexpr std::string_view kGraphInterfaceId = "{9A41D7E2-0C6B-4F35-8E27-51C3B8F06D4A}";
inline constexpr std::string_view kGraphTypeLibId = "{C3F58A10-7D2E-4B96-A14F-E8059B3D27C6}";
inline constexpr std::string_view kGraphTypeLibVersion = "1.0";

class Graph : public Object {
 public:
  // `folder` is the component's own folder (where orvo.mdb and system.ini live), absolute.
  // `markup`, when given, is the markup of every chart, whatever the setting says.
  explicit Graph(std::string folder, std::optional<Markup> markup = std::nullopt);
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Late binding: the 18 methods of the interface, in interface order
  // (component/graph_methods.cc).
  std::span<const MethodInfo> methods() const override;

  // --- the interface, in order ---
  void OnStartPage(Variant& PassedScriptingContext);
  void OnEndPage();
  void copyright(Variant& i);
  Variant GetConn();
  Variant save(Variant& id, Variant& a);
  void index();
  void SayHello1();
  void tu(int16_t& id_tu, std::string& time1, std::string& time2, std::string& str1,
          std::string& str2, int32_t& int1, int32_t& int2);
  Variant makeColor(const Variant& maxLen);
  Variant table1(Variant& t, Variant& total, Variant& table_x, Variant& table_y, Variant& thickness,
                 Variant& table_width, Variant& all_width, Variant& all_height, Variant& table_type,
                 Variant& biaoti_tu);
  Variant table2(Variant& total2, Variant& table_x, Variant& table_y, Variant& all_width,
                 Variant& all_height, Variant& line_no, Variant& biaoti_tu);
  Variant table3(Variant& t, Variant& total1, Variant& total, Variant& table_x, Variant& table_y,
                 Variant& all_width, Variant& all_height, Variant& table_type, Variant& biaoti_tu);
  void field();
  void del();
  Variant FormatSQL(Variant& str);
  Variant FormatStr(Variant& str);
  Variant forbid(Variant& str);
  void copyright_tishi();

  // The connection string of the chart store: the setting `store` of system.ini when the page
  // took settings that name one, else the local file at storePath (store/chart_store.cc).
  std::string storeConnection();

  // The logged-in test on the bound session.
  bool IsLoggedIn() const;
  // The component's own folder, without a trailing separator.
  const std::string& folder() const { return folder_; }
  // The markup charts of the bound page are drawn in: the one given at construction, else
  // the setting `markup` of system.ini with the page's User-Agent (none without a bound
  // request), chosen on the first call of a page and kept until its OnEndPage. The setting
  // comes from the settings the page already took, if it took them.
  Markup chartMarkup();
  // The writer a chart drawn as a picture (Markup::kPng) goes through, set by the image object
  // that asks for the picture: that writer belongs to the images, above the renderers that call
  // it. Unset on every other Graph; a picture asked for without it fails.
  std::function<std::unique_ptr<ChartVocabulary>(Graph&)> pictureVocabulary;

  // The generator of makeColor. By default it is the thread's, seeded from the clock, so a
  // chart page's random colours differ from page to page. After seedColours(chartId) every
  // reseedColour(n) starts it afresh from the chart's id and n, so that the same chart draws
  // the same colours for its row or series n every time (the image addresses). The renderers
  // call reseedColour(n) before the colour of row or series n; on a Graph without a chart id
  // it does nothing. Kept for the Graph's lifetime, across OnEndPage.
  void seedColours(int32_t chartId);
  void reseedColour(int32_t n);

  // --- members, in declaration order; set by OnStartPage, GetConn, tu and the pages,
  // released by OnEndPage ---
  std::shared_ptr<orvo::ScriptingContext> ScriptingContext;
  std::shared_ptr<orvo::Application> Application;
  std::shared_ptr<orvo::Request> Request;
  std::shared_ptr<orvo::Response> Response;
  std::shared_ptr<orvo::Server> Server;
  std::shared_ptr<orvo::Session> Session;
  std::shared_ptr<Connection> storeConn;
  // tu keeps here what its steps return (render/chart_request.h), so that they stay open until
  // the page ends: the store connection of the definition, the chart's data source, and in
  // chartRs first the definition row, then the rows of the chart's statement.
  std::shared_ptr<Connection> chartConn;
  std::shared_ptr<Connection> dataConn;
  std::shared_ptr<Recordset> rs;
  std::shared_ptr<Recordset> chartRs;
  std::string storePath;
  std::string versionText;

  // The bound host objects; each fails with 91 (object not set) before OnStartPage.
  orvo::Request& request() const;
  orvo::Response& response() const;
  orvo::Session& session() const;
  orvo::Server& server() const;

 private:
  // The settings file as the page first needed it: one stat of the file per page at most.
  const PageSettings& pageSettings();

  std::string folder_;
  std::optional<Markup> fixedMarkup_;
  std::optional<Markup> pageMarkup_;
  std::shared_ptr<const PageSettings> pageSettings_;
  // The chart id of seedColours and the state makeColor draws from while it is set.
  std::optional<int32_t> colourChart_;
  uint64_t colourState_ = 0;
};

// Registers "Orvo_Graph.Graph" for components living in `folder`; `markup`, when given, fixes
// the markup of their charts (orvo-graph render --markup).
void registerGraph(Registry& registry, std::string folder,
                   std::optional<Markup> markup = std::nullopt);

}  // namespace orvo
