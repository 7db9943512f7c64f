// The series of a chart. CZmGraphObjDataCommon keeps the device points and draws them as
// one line in colour index 1; CZmGraphObjData holds 32-bit values plotted against their
// index and thins long series out before mapping them. Points are rebuilt only when the
// data, the range or the plot rectangle changed, so a repaint costs one polyline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/graph_data_storage.h"
#include "toolkit/graph_object.h"

class CZmGraphObjDataCommon : public CZmGraphObject {
 public:
  CZmGraphObjDataCommon();
  ~CZmGraphObjDataCommon() override;

  void Clear() override;
  int Paint(IGraphPainter& painter, GraphRect& area) override;
  void InvalidateLayout() override;

  // Fills the device points for the plot rectangle.
  virtual void RebuildPoints(const GraphRect& area) = 0;

  // The line's pen: a GraphPenStyle and a width in pixels (0 = one pixel).
  void SetPen(int style, int width);

  const XDataStorage<GraphPoint>& GetPoints() const { return points_; }
  bool IsStale() const { return stale_; }

 protected:
  XDataStorage<GraphPoint> points_;
  bool stale_ = true;

 private:
  int penStyle_ = kPenSolid;
  int penWidth_ = 0;
};

class CZmGraphObjData : public CZmGraphObjDataCommon {
 public:
  // Above this many values only every (count / 8000)-th value is drawn.
  static constexpr std::size_t kDecimationThreshold = 16000;
  static constexpr std::size_t kDecimationTarget = 8000;

  CZmGraphObjData();
  ~CZmGraphObjData() override;

  void Clear() override;
  void RebuildPoints(const GraphRect& area) override;

  // The series becomes start + count values, the given ones from index start on: 1. On
  // 0 values (count + start = 0) or when the storage cannot be sized the series is empty
  // and the result is 0; an empty series draws nothing.
  int SetValues(const std::int32_t* values, std::size_t count, std::size_t start = 0);
  int SetValues(const std::int16_t* values, std::size_t count, std::size_t start = 0);

  const XDataStorage<std::int32_t>& GetValues() const { return values_; }

 private:
  template <typename T>
  int StoreValues(const T* values, std::size_t count, std::size_t start);

  XDataStorage<std::int32_t> values_;
};
