// SvgWriter: the SVG vocabulary of the bar, pie and line charts, for every browser without VML
// (the elements are described in chart_vocabulary.h). It draws what the VML templates draw, at
// the same page coordinates: the geometry is the renderers', the shapes' own numbers (faces,
// arcs, markers, gradients, dashes) are shape_geometry.h's, the writer only translates. Its
// code is split by what it writes: svg_layers.cc (the layers and the page), svg_definitions.cc
// (gradients and the frame's head), svg_elements.cc (the elements).
//
// The chart is written as one absolutely positioned, well-formed <svg> whose viewBox is the
// page area its shapes cover, so a user unit is a page pixel. That area, and so the <svg>'s
// head, is known only when every shape is in: the middle layer below, the bulk of a chart, is
// appended to the response's text as it is drawn (Response::appendText, held until finish()),
// and finish() inserts the head, the gradient definitions and the back layer in front of it
// (one move of the chart's bytes) and appends the top layer and the end.
// Texts are XML-escaped; labels are <text> in a nested <svg> of their box's size (class
// "label"), aligned as the VML table cell aligns them (its cell spacing puts the text 3 px in
// from the box's edge, or centred; centred vertically); data shapes have a <title> (their
// caption).
//
// VML's z-index is kept as three layers written in order (-1: background, lines, title; 1: most
// shapes and labels; 2: square markers and leader dots), each in drawing order. Gradients are
// linear between the two VML colours in the VML direction (fill angle, focus 100% reversing
// them) over each shape's bounding box; their definitions are named by a hash of their content
// checked against the definition (svg_gradients.h), so equal definitions in two charts of
// one page share an id harmlessly and two different ones of a chart never do.
//
// What SVG writes in a compact form of the same drawing:
//   - connected segments of one series (same colour, weight and dash) are one <polyline>,
//     followed by the markers drawn with them; a dash style is one stroke-dasharray;
//   - lines with VML's flip:y are drawn mirrored in their bounding box, as VML shows them;
//   - a bar's extrusion is a side and a top face `depth` px up and right in darker shades;
//   - a sector is a path of two elliptic arcs (so a full turn is drawn too).
//
// A writer belongs to one page and one thread, like the page's Response; writers on several
// threads at once are independent.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "render/chart_vocabulary.h"
#include "render/markup_text.h"
#include "render/shape_geometry.h"
#include "render/svg_escape.h"
#include "render/svg_gradients.h"

namespace orvo {

class SvgWriter final : public ChartVocabulary {
 public:
  // What finish() writes the drawing as. kPage: the <svg> placed on the page as described
  // above. kDocument: a standalone SVG document (the chart images): an XML declaration, then an
  // <svg> of the drawing's width and height on a white background, with the drawing shifted by
  // the top-left corner of the area it covers so that it starts at 0,0. Both frames name
  // kChartFontFamily at 9pt.
  enum class Frame { kPage, kDocument };

  // Writes into `response`, which must outlive the writer.
  explicit SvgWriter(Response& response, Frame frame = Frame::kPage);
  ~SvgWriter() override;
  SvgWriter(const SvgWriter&) = delete;
  SvgWriter& operator=(const SvgWriter&) = delete;

  bool showsCaptions() const override { return true; }
  // Writes the <svg> with everything drawn, once; nothing when nothing was drawn. When the
  // page's limit is crossed (error 7) while it writes, the chart's bytes are taken out of the
  // page again, so that no unclosed <svg> is left; a page that handles the error can then
  // still write its message.
  void finish() override;
  // Reserves the page from an upper estimate of each element's size (the gradient definitions
  // and the head included), so that the page neither grows while the chart is drawn nor at
  // finish() (Response::reserve).
  void expect(const ChartShapes& shapes) override;

  void background(const BackgroundPlacement& placement) override;
  void plainLine(double x1, double y1, double x2, double y2) override;
  void gridLine(double x1, double y1, double x2, double y2) override;
  // SVG has no conditional blocks: a label group is its labels.
  void openLabelGroup() override {}

  void label(const Box& box, Align align, std::string_view text,
             LabelEnd end = LabelEnd::kShape) override;
  void label(const Box& box, Align align, double number, LabelEnd end = LabelEnd::kShape) override;
  void labelBox(const Box& box) override;
  void labelText(Align align, std::string_view text, LabelEnd end = LabelEnd::kShape) override;
  void labelText(Align align, double number, LabelEnd end = LabelEnd::kShape) override;

  void bar(const Box& box, std::string_view strong, std::string_view light, double thickness,
           double depth, BarGradient gradient, const ShapeCaption& caption = {}) override;

  void segmentOpen(double x1, double y1, double x2, double y2, std::string_view colour,
                   std::string_view weight, std::string_view series = {}) override;
  void dash(double lineType) override;
  void segmentClose() override;
  void marker(double pointType, double x, double y, std::string_view colour,
              const ShapeCaption& caption = {}) override;

  void legendFrame(const Box& box) override;
  void swatch(double left, double top, std::string_view fill, std::string_view fill2) override;
  void legendValueText(double value, std::string_view percent) override;
  void legendCaption(std::string_view caption) override;

  void sector(const Box& box, double start, double sweep, std::string_view light,
              std::string_view strong, const ShapeCaption& caption = {}) override;
  void dot(double x, double y) override;
  void leaderLine(double x1, double y1, double x2, double y2) override;
  void leaderText(std::string_view label, double value, std::string_view percent) override;

  void title(double left, double top, double width, std::string_view text) override;

 private:
  using Layer = ShapeLayer;
  static constexpr Layer kBack = ShapeLayer::kBack;
  static constexpr Layer kMiddle = ShapeLayer::kMiddle;
  static constexpr Layer kTop = ShapeLayer::kTop;

  // A segment between segmentOpen and segmentClose; its texts are the caller's, which live
  // for the whole series.
  struct Segment {
    double x1, y1, x2, y2;
    std::string_view colour, weight, series;
    double lineType = 1;
  };

  // The series line being collected: a polyline and the markers drawn with it.
  struct Series {
    bool open = false;
    size_t markersAt = 0;  // where its markers start in the response's text
    double lastX = 0, lastY = 0;
    std::string colour, weight, series;
    double lineType = 1;
  };

  // The path pieces of a bar's extrusion `depth` px deep (see appendBar).
  struct DepthPieces {
    bool made = false;
    double depth = 0;
    std::string rise, back;
  };

  // The text buffers of a writer. They are handed on to the next writer of the same thread
  // (each one only while it holds no more than 1 MiB), so that charts drawn one after another
  // reuse their capacity instead of growing new buffers.
  struct Buffers {
    std::array<std::string, kShapeLayerCount> layers;
    std::string points, text;
    std::string headEnd;   // what follows the definitions in the frame's head
    std::string polyline;  // the series line being written
    std::string arcEnd;    // the text of the last sector's end point
    // The texts of a pie's centre and radii, made once for its sectors.
    std::string pieCentre, pieArc;
    SvgGradients gradients;
    DepthPieces depthPieces;
    void clear();
    // Gives back the room of every buffer that holds more than `most` bytes.
    void release(size_t most);
  };

  // --- layers and the page (svg_layers.cc) ---

  // The buffers the last writer of this thread left, if any.
  static std::unique_ptr<Buffers>& spareBuffers();
  std::string& layer(Layer which) { return buffers_->layers[static_cast<size_t>(which)]; }
  // The text the next element of `which` is appended to: for the middle layer the response's
  // text (held from the chart's first element on), until closeElement(); else the layer's
  // buffer.
  MarkupText& openElement(Layer which);
  // Where the chart begins in the response's text; holds the text from there on.
  size_t chartStart();
  // `text` for one element, until closeElement().
  MarkupText& openText(std::string& text);
  // Ends the element opened last (the page's limit applied to it whole when it went to the
  // response's text).
  void closeElement();
  // The chart around the middle layer already in the response's text.
  void writeAroundMiddle();
  // Takes the chart's bytes out of the response's text again and lets go of it.
  void dropChart();

  // --- definitions and the frame's head (svg_definitions.cc) ---

  // Appends fill="url(#id)" for `fill`, defining it on first use; a gradient between one
  // colour and itself is that plain colour.
  void appendGradientFill(MarkupText& out, const GradientFill& fill);
  // The hash a gradient's id is named by.
  static uint64_t gradientHash(const GradientFill& fill);
  // The drawing's frame, `frame` the whole-pixel area covered: its opening into `head`, and
  // what follows the gradient definitions (before the back layer) into `afterDefinitions`.
  void appendPageHead(std::string& head, std::string& afterDefinitions, const Box& frame);
  void appendDocumentHead(std::string& head, std::string& afterDefinitions, const Box& frame);

  // --- elements (svg_elements.cc) ---

  void appendLine(double x1, double y1, double x2, double y2, bool grid);
  void appendLabel(const Box& box, Align align, std::string_view text, const double* number);
  // The label's nested <svg> up to its text; `open` is its tag up to the x attribute's value.
  void appendLabelOpen(MarkupText& out, const Box& box, std::string_view open, Align align);
  // The faces and the front of a bar up to the front's fill (tag left open).
  void appendBar(MarkupText& out, const BarFaces& faces, double depth, std::string_view strong);
  // The markers of one series after its polyline.
  void flushSeries();

  Response& response_;
  std::string& text_;                 // the response's text (Response::appendText)
  std::string* element_ = nullptr;    // the response's text while a middle element is appended
  size_t elementStart_ = 0;           // its size before that element
  std::optional<size_t> chartStart_;  // where the chart begins in that text, once it does
  Frame frame_;
  std::unique_ptr<Buffers> buffers_;
  MarkupText markup_;  // the element being appended, to the response's text or to a buffer
  std::optional<Box> pendingBox_;  // a label box waiting for its text
  std::optional<Segment> segment_;
  Series series_;
  std::optional<Box> sectorBox_;  // the box whose centre and radii texts are made
  bool sectorBackwards_ = false;
  // Where the last sector of that box ended (1/65536 degree), whose point is in arcEnd: the
  // next sector often starts there.
  std::optional<double> arcEndUnits_;
  Point arcEndPoint_{};
  CoveredArea covered_;
  bool finished_ = false;
};

// The font family of every chart's text, set on its <svg>, which also sets the size, 9pt: the
// size and the face the label boxes are laid out for. First the face the browsers of Chinese
// Windows draw 9pt text in (SimSun, 宋体), then the CJK faces of a Linux or macOS desktop, of
// which WenQuanYi Micro Hei is the one the installation brings (it draws the PNG), then any
// sans-serif. A face's glyphs for digits and Latin letters are used with its Chinese ones, so
// a label's width is that of the face that draws it.
inline constexpr std::string_view kChartFontFamily =
    "SimSun,WenQuanYi Micro Hei,Noto Sans CJK SC,PingFang SC,Microsoft YaHei,sans-serif";

}  // namespace orvo
