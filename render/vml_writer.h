// VmlWriter: the VML vocabulary of the bar, pie and line charts (the elements are described
// in chart_vocabulary.h). Every fixed template of the chart markup lives here once; the
// writer knows no geometry beyond the fixed sizes of its templates. An element is assembled
// through a MarkupText and appended whole to the response's text (Response::appendText), which
// on the page of every host is the page text itself.
//
// Which method writes what:
//   background            a gradient v:rect behind everything (z-index -1)
//   plainLine, gridLine   v:line, the grid ones stroked "#69f"
//   openLabelGroup        a lone "<!--[if gte vml 1]>"; kCloseGroup writes "<![endif]-->"
//   label, labelBox, labelText
//                         a v:shape text box and its v:textbox body (a one-cell table)
//   bar                   a gradient v:rect with an o:extrusion
//   segmentOpen, dash, segmentClose, marker
//                         v:line, v:stroke dashstyle, "</v:line>" CR, v:rect or v:oval CR
//   legendFrame, swatch   a plain v:rect; a 30 x 20 gradient v:rect
//   legendValueText, legendCaption
//                         the "(value)percent%" body; the body of a series caption
//   sector, dot, leaderLine, leaderText
//                         v:shape with an elliptic arc path; dark v:oval; dark v:line
//   title                 a centred v:textbox
//
// Label texts, the values of rows, are written as HTML text (appendHtmlText); the title, the
// series captions, colours and stroke weights as given.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "render/chart_vocabulary.h"
#include "render/markup_text.h"

namespace orvo {

// Whether the lines and the background are wrapped in "<!--[if gte vml 1]>" ...
// "<![endif]-->" (the bar chart) or written bare (the line chart).
enum class Wrapping { kConditional, kBare };

class VmlWriter final : public ChartVocabulary {
 public:
  // Writes into `response`, which must outlive the writer.
  VmlWriter(Response& response, Wrapping wrapping);
  // Takes back an element left unfinished (finish() was not reached).
  ~VmlWriter() override;
  VmlWriter(const VmlWriter&) = delete;
  VmlWriter& operator=(const VmlWriter&) = delete;

  // VML has no place for captions, and every element is written as it is drawn.
  bool showsCaptions() const override { return false; }
  // Drops the part of an element that an error (out of memory) left unfinished.
  void finish() override;
  // Reserves the page for the chart from an upper estimate of each element's size.
  void expect(const ChartShapes& shapes) override;

  void background(const BackgroundPlacement& placement) override;
  void plainLine(double x1, double y1, double x2, double y2) override;
  void gridLine(double x1, double y1, double x2, double y2) override;
  void openLabelGroup() override;

  // The defaults are those of ChartVocabulary.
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
  void sector(const SectorPlacement& placement, double start, double sweep, std::string_view light,
              std::string_view strong, const ShapeCaption& caption = {}) override;
  void dot(double x, double y) override;
  void leaderLine(double x1, double y1, double x2, double y2) override;
  void leaderText(std::string_view label, double value, std::string_view percent) override;

  void title(double left, double top, double width, std::string_view text) override;

 private:
  void appendLine(double x1, double y1, double x2, double y2, bool grid);
  // A sector whose placement text is in sectorPlacement_.
  void writeSector(double start, double sweep, std::string_view light, std::string_view strong);
  // A leader line's number: the text of one of the last two it wrote when x is that value (a
  // leader's second line starts where its first ends and stays at its height), else written.
  void appendLeaderNumber(MarkupText& out, double x);
  // The markup one element is appended to, the response's text; flush() ends the element
  // (Response::endAppend).
  MarkupText& open();
  void flush();

  Response& response_;
  std::string& text_;  // the response's text (Response::appendText)
  bool open_ = false;  // an element is being appended
  size_t start_ = 0;   // the text's size before that element
  bool conditional_;
  MarkupText markup_;  // appending to the response's text while an element is open
  // The last two numbers the leader lines wrote, with their texts.
  struct WrittenNumber {
    bool set = false;
    double value = 0;
    std::string text;
  };
  WrittenNumber leaderNumbers_[2];
  size_t nextLeaderNumber_ = 0;
  // The placement text of the last sector's box: every sector of a pie covers the same box.
  // A placement given as text is not kept (sectorPlaced_ false).
  bool sectorPlaced_ = false;
  Box sectorBox_{};
  std::string sectorPlacement_;
};

}  // namespace orvo
