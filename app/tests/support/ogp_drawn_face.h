// A face drawn on a photo and the face record that describes it with its 106 points, so the group photo's
// landmark fusion runs on it without any model (the real-engine tests and the edit services' benchmark).
#pragma once

#include <QImage>
#include <QPointF>
#include <bridge/records/face.h>

namespace test_support {

// A face of radius r centred at (cx, cy) in the 106-point layout: the jaw from temple to temple through the chin
// in the layout's contour order, then brows, eyes, nose and mouth as rings; its five points beside them.
bridge::FaceDetection ogpDrawnFaceRecord(float cx, float cy, float r);

// Where ogpDrawnFaceRecord puts the mouth.
inline QPointF ogpDrawnFaceMouth(float cx, float cy, float r) { return {cx, cy + r * 0.5}; }

// Paints that face on the image: a skin disc and two dark eyes, and a dark mouth when asked.
void ogpDrawFace(QImage& image, float cx, float cy, float r, bool darkMouth);

}  // namespace test_support
