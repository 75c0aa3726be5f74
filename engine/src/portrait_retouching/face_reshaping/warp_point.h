// A point or vector of the face geometry in image pixels (x = column, y = row).
#pragma once

#include <cmath>

namespace engine {

struct FacePoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const FacePoint&) const = default;
};

inline FacePoint operator+(FacePoint a, FacePoint b) { return {a.x + b.x, a.y + b.y}; }
inline FacePoint operator-(FacePoint a, FacePoint b) { return {a.x - b.x, a.y - b.y}; }
inline FacePoint operator*(FacePoint a, float s) { return {a.x * s, a.y * s}; }
inline FacePoint operator*(float s, FacePoint a) { return {s * a.x, s * a.y}; }
inline FacePoint operator/(FacePoint a, float s) { return {a.x / s, a.y / s}; }
inline float dot(FacePoint a, FacePoint b) { return a.x * b.x + a.y * b.y; }
inline float length(FacePoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// Smoothstep x² (3 − 2x) on x clamped to 0..1, the fade and weight curve of the reshaping fields.
inline float smoothstep01(float x) {
  const float t = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
  return t * t * (3.0f - 2.0f * t);
}

// p rotated by theta about the origin, minus p: the displacement that rotates content about a centre.
inline FacePoint rotation_offset(FacePoint p, float theta) {
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  return FacePoint{c * p.x - s * p.y, s * p.x + c * p.y} - p;
}

}  // namespace engine
