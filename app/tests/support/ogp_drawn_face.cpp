#include "ogp_drawn_face.h"

#include <QColor>
#include <QPainter>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace test_support {
namespace {

// Points [first, last] of a 106-point layout on an ellipse around (cx, cy).
void placeRing(std::vector<bridge::Point2F>& points, size_t first, size_t last, float cx, float cy, float rx,
               float ry) {
  for (size_t i = first; i <= last; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * float(i - first) / float(last - first + 1);
    points[i] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
  }
}

}  // namespace

bridge::FaceDetection ogpDrawnFaceRecord(float cx, float cy, float r) {
  constexpr size_t kContourWalk[33] = {1,  9,  10, 11, 12, 13, 14, 15, 16, 2,  3,  4,  5,  6,  7,  8, 0,
                                       24, 23, 22, 21, 20, 19, 18, 32, 31, 30, 29, 28, 27, 26, 25, 17};
  std::vector<bridge::Point2F> points(106);
  for (size_t j = 0; j < 33; ++j) {
    const float a = std::numbers::pi_v<float> * (1.0f - float(j) / 32.0f);
    points[kContourWalk[j]] = {cx + r * std::cos(a), cy + r * std::sin(a)};
  }
  const bridge::Point2F leftEye{cx - r * 0.35f, cy - r * 0.3f}, rightEye{cx + r * 0.35f, cy - r * 0.3f};
  const bridge::Point2F mouth{cx, cy + r * 0.5f};
  placeRing(points, 43, 51, leftEye.x, leftEye.y - r * 0.2f, r * 0.15f, r * 0.04f);
  placeRing(points, 97, 105, rightEye.x, rightEye.y - r * 0.2f, r * 0.15f, r * 0.04f);
  placeRing(points, 33, 42, leftEye.x, leftEye.y, r * 0.1f, r * 0.06f);
  placeRing(points, 87, 96, rightEye.x, rightEye.y, r * 0.1f, r * 0.06f);
  placeRing(points, 72, 86, cx, cy + r * 0.1f, r * 0.08f, r * 0.15f);
  placeRing(points, 52, 71, mouth.x, mouth.y, r * 0.33f, r * 0.13f);
  bridge::FaceDetection face;
  face.box = {cx - r, cy - r, 2 * r, 2 * r};
  face.score = 1;
  face.landmarks = bridge::FaceLandmark{leftEye, rightEye, {cx, cy + r * 0.1f}, {mouth.x - r * 0.3f, mouth.y},
                                        {mouth.x + r * 0.3f, mouth.y}, points};
  return face;
}

void ogpDrawFace(QImage& image, float cx, float cy, float r, bool darkMouth) {
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(230, 190, 160));
  painter.drawEllipse(QPointF(cx, cy), r, r);
  painter.setBrush(QColor(20, 20, 20));
  painter.drawEllipse(QPointF(cx - r * 0.35, cy - r * 0.3), r * 0.1, r * 0.0583);
  painter.drawEllipse(QPointF(cx + r * 0.35, cy - r * 0.3), r * 0.1, r * 0.0583);
  if (darkMouth) painter.drawEllipse(ogpDrawnFaceMouth(cx, cy, r), r / 3, r * 0.1333);
}

}  // namespace test_support
