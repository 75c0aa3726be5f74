// What the preview's layer and overlay tests share: the real engine library started once per program (the
// preview files are read through it), photos written as JPEG files into a folder of each test, faces and
// preview buffers made up for the cases, and waits on the event loop.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "optimal_group_photo/preview/ogp_face_painter_inputs.h"

namespace ogp_test {

// The colours of the test photos: the photo itself, its fused preview and its baked base.
inline const QColor kPhoto(40, 60, 200);
inline const QColor kFused(210, 40, 40);
inline const QColor kBaked(40, 190, 60);

class OgpRealEngineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // A photo of one colour, `name` in the test's folder.
  QString writePhoto(const QString& name, QColor colour, QSize size = {80, 60}) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, "JPG", 95));
    return path;
  }

  QTemporaryDir folder;
};

// A preview buffer of one colour, with `extra` bytes beyond its pixels (negative: that many missing).
inline QByteArray packedPreview(int width, int height, QColor colour, int extra = 0) {
  QByteArray bytes(8 + qsizetype(width) * height * 4 + extra, '\0');
  const uint32_t header[2] = {uint32_t(width), uint32_t(height)};
  std::memcpy(bytes.data(), header, 8);
  for (qsizetype i = 8; i + 3 < 8 + qsizetype(width) * height * 4 && i + 3 < bytes.size(); i += 4) {
    bytes[i] = char(colour.red());
    bytes[i + 1] = char(colour.green());
    bytes[i + 2] = char(colour.blue());
    bytes[i + 3] = char(255);
  }
  return bytes;
}

// Lets every decode on the thread pool end and its answer reach the event loop.
inline void settleDecodes() {
  for (int round = 0; round < 3; ++round) {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

inline bool closeTo(QRgb pixel, QColor colour, int tolerance = 12) {
  return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

inline OgpFaceModel testFace(std::int64_t id, double x, double y, double side, bool closedEye = false,
                             std::optional<double> yaw = 0.0) {
  OgpFaceModel face;
  face.id = id;
  face.imageId = 1;
  face.x = x;
  face.y = y;
  face.width = side;
  face.height = side;
  face.hasClosedEye = closedEye;
  face.headPitchDeg = 0;
  face.headYawDeg = yaw;
  face.headRollDeg = 0;
  return face;
}

inline OgpFaceList faceList(std::vector<OgpFaceModel> faces) {
  return std::make_shared<const std::vector<OgpFaceModel>>(std::move(faces));
}

}  // namespace ogp_test
