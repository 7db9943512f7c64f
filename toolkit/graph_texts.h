// The text nodes of a chart: one line of text that takes a strip at one edge of the area
// (the title at the top, the X caption at the bottom, the Y caption at the left, read
// upward). An empty text takes no room.
#pragma once

#include <string>

#include "toolkit/graph_object.h"

class CZmGraphObjText : public CZmGraphObject {
 public:
  enum Position : int { kLeft = 0, kTop = 1, kBottom = 3 };

  // The margin on the side of the edge is the outer gap, the opposite one the inner gap.
  CZmGraphObjText(Position position, const char* text);
  ~CZmGraphObjText() override;

  int Paint(IGraphPainter& painter, GraphRect& area) override;

  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& GetText() const { return text_; }
  Position GetPosition() const { return position_; }

 private:
  std::string text_;
  Position position_;
};

// The chart title: top, 4 pixels above it and 6 below.
class CZmGraphObjTitle : public CZmGraphObjText {
 public:
  explicit CZmGraphObjTitle(const char* text = nullptr);
  ~CZmGraphObjTitle() override;
};

// The X axis caption: bottom, 4 pixels below it and 2 above.
class CZmGraphObjAxisLabelX0 : public CZmGraphObjText {
 public:
  explicit CZmGraphObjAxisLabelX0(const char* text = nullptr);
  ~CZmGraphObjAxisLabelX0() override;
};

// The Y axis caption: left, read upward, 4 pixels left of it and 2 right of it.
class CZmGraphObjAxisLabelY0 : public CZmGraphObjText {
 public:
  explicit CZmGraphObjAxisLabelY0(const char* text = nullptr);
  ~CZmGraphObjAxisLabelY0() override;
};
