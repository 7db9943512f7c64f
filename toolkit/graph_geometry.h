// Device-pixel geometry of the graph toolkit: points, sizes and rectangles in the Win32
// sense (a rectangle holds left <= x < right and top <= y < bottom).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

struct GraphPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const GraphPoint&, const GraphPoint&) = default;
};

struct GraphSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const GraphSize&, const GraphSize&) = default;
};

struct GraphRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(GraphPoint p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }
  friend bool operator==(const GraphRect&, const GraphRect&) = default;
};

// A double truncated toward zero into the int range: values beyond it saturate and NaN
// gives 0, so that a degenerate mapping can never reach an undefined conversion.
inline int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The same into 64 bits, for index arithmetic on long series.
inline std::int64_t TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.0e18;  // inside the int64 range, far beyond any index
  if (value >= kLimit) return static_cast<std::int64_t>(kLimit);
  if (value <= -kLimit) return -static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(value);
}
