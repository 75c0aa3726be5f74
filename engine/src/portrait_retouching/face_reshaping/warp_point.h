// A point or vector of the face geometry in image pixels (x = column, y = row).
#pragma once

#include <cmath>
#include <limits>

namespace engine {

struct WarpPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const WarpPoint&) const = default;
  friend WarpPoint operator+(WarpPoint a, WarpPoint b) { return {a.x + b.x, a.y + b.y}; }
  friend WarpPoint operator-(WarpPoint a, WarpPoint b) { return {a.x - b.x, a.y - b.y}; }
  friend WarpPoint operator*(WarpPoint a, float s) { return {a.x * s, a.y * s}; }
  friend WarpPoint operator*(float s, WarpPoint a) { return {s * a.x, s * a.y}; }
  friend WarpPoint operator/(WarpPoint a, float s) { return {a.x / s, a.y / s}; }
  friend float dot(WarpPoint a, WarpPoint b) { return a.x * b.x + a.y * b.y; }
  friend float length(WarpPoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }
};

// The axis-aligned box of the points folded in; a NaN coordinate never wins.
struct WarpBounds {
  float minX = std::numeric_limits<float>::max();
  float minY = std::numeric_limits<float>::max();
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = std::numeric_limits<float>::lowest();
  void fold(WarpPoint p) {
    minX = p.x < minX ? p.x : minX;
    minY = p.y < minY ? p.y : minY;
    maxX = p.x > maxX ? p.x : maxX;
    maxY = p.y > maxY ? p.y : maxY;
  }
};

// Smoothstep x² (3 − 2x) on x clamped to 0..1, the fade and weight curve of the reshaping fields.
inline float warp_smoothstep(float x) {
  const float t = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
  return t * t * (3.0f - 2.0f * t);
}

// p rotated by theta about the origin, minus p: the displacement that rotates content about a centre.
inline WarpPoint rotation_offset(WarpPoint p, float theta) {
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  return WarpPoint{c * p.x - s * p.y, s * p.x + c * p.y} - p;
}

}  // namespace engine
