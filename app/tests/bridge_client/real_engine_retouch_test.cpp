// The retouch calls from the app against the real engine library with the generated contract models: a
// large photo with two faces is opened, re-rendered, saved as thumbnails, exported with a crop and released.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "bridge_client/engine_error_text.h"
#include "bridge_client/engine_preview_buffer.h"
#include "bridge_client/engine_retouch_api.h"
#include "bridge_client/engine_system_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "python_run.h"

namespace test_support {
namespace {

// An EXIF block whose only field is the camera make, as an APP1 segment.
QByteArray exifApp1WithMake(const QByteArray& make) {
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  auto le16 = [&](uint16_t v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
  auto le32 = [&](uint32_t v) {
    le16(uint16_t(v & 0xFFFF));
    le16(uint16_t(v >> 16));
  };
  le16(1);                          // one field:
  le16(0x010F);                     // Make,
  le16(2);                          // ASCII,
  le32(uint32_t(make.size() + 1));  // with its terminating zero,
  le32(8 + 2 + 12 + 4);             // the text right after the directory
  le32(0);                          // and no further directory
  tiff.append(make).append('\0');
  QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  const int length = int(payload.size()) + 2;
  return QByteArray("\xFF\xE1", 2).append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
}

// What python3-pil reads of a JPEG: "{width}x{height} {camera make}".
QString pilSizeAndMake(const QString& path) {
  return runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                                          "print('%dx%d %s' % (im.size[0], im.size[1], im.getexif().get(271)))\n"),
                           {path});
}

class RetouchOnRealEngine : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    loadContractModel("portrait_generator", "VEXILO_APP_RETOUCH_MODELS_DIR", "apbn/generator.onnx");
    loadContractModel("skin_seg", "VEXILO_APP_RETOUCH_MODELS_DIR", "apbn/skin_segmentation.onnx");
    loadContractModel("face_detection", "VEXILO_APP_DETECTOR_MODELS_DIR", "face_detection.onnx");
    loadContractModel("landmark_106", "VEXILO_APP_FACE_ANALYSIS_MODELS_DIR", "landmark_106.onnx");
  }

  void TearDown() override {
    runUntilDone(EngineRetouch::releaseAllPreviewSessions());
    EngineSystemApi system(engineClient());
    runUntilDone(system.releaseDeferredModel("portrait_generator"));
    runUntilDone(system.releaseDeferredModel("skin_seg"));
    RealEngineModelsTest::TearDown();
  }

  // A 3000 × 2000 grey JPEG (larger than the 2000-pixel preview, small enough that the full-size export stays
  // quick under the sanitizers) with two bright red discs, each of which the contract detector takes for a
  // face, and an EXIF block naming the camera.
  QString writeTwoFacePhoto(const QString& name) {
    QImage image(3000, 2000, QImage::Format_RGB888);
    image.fill(QColor(90, 100, 110));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 170, 140));
    painter.drawEllipse(QPointF(1000, 900), 150, 150);
    painter.drawEllipse(QPointF(2000, 1000), 150, 150);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    EXPECT_TRUE(image.save(&buffer, "JPG", 90));
    jpeg.insert(2, exifApp1WithMake("VexiloCam"));
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    return path;
  }
};

TEST_F(RetouchOnRealEngine, APhotoIsOpenedRenderedSavedExportedAndReleased) {
  const QString photo = writeTwoFacePhoto("两张脸.jpg");
  constexpr int64_t kImageId = 4711;
  const std::optional<QImage> opened =
      decodeRetouchPreviewBuffer(runUntilDone(EngineRetouch::initPreviewSession(photo, kImageId)));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size(), QSize(2000, 1333));

  bridge::RetouchValueRun values;
  values.exposure = 1.0f;
  const std::optional<QImage> brighter =
      decodeRetouchPreviewBuffer(runUntilDone(EngineRetouch::updatePreview(kImageId, values, false)));
  values.face_slimming_degree = 0.8f;
  const std::optional<QImage> slimmer =
      decodeRetouchPreviewBuffer(runUntilDone(EngineRetouch::updatePreview(kImageId, values, false)));
  ASSERT_TRUE(brighter && slimmer);
  EXPECT_EQ(brighter->size(), QSize(2000, 1333));
  EXPECT_EQ(slimmer->size(), QSize(2000, 1333));
  EXPECT_GT(qGray(brighter->pixel(100, 100)), qGray(opened->pixel(100, 100)) + 10) << "exposure brightens";
  EXPECT_NE(*slimmer, *brighter) << "the face slider reshapes the faces";

  const QString cache = folder.filePath("cache");
  const QString thumbnail = runUntilDone(EngineRetouch::savePreviewThumbnail(cache, kImageId));
  EXPECT_EQ(thumbnail, cache + "/4711_thumb_full.jpg");
  EXPECT_EQ(pilSizeAndMake(thumbnail), "300x199 None");
  EXPECT_EQ(pilSizeAndMake(cache + "/4711_preview_full.jpg"), "2000x1333 None");

  const EngineRetouchCrop crop{.left = 0.1, .top = 0.2, .right = 0.6, .bottom = 0.7};
  const QString exported =
      runUntilDone(EngineRetouch::retouchPortraitImage(photo, folder.filePath("成片.jpg"), values, crop, 0, 90));
  EXPECT_EQ(exported, folder.filePath("成片.jpg"));
  EXPECT_EQ(pilSizeAndMake(exported), "1500x1000 VexiloCam");

  runUntilDone(EngineRetouch::releasePreviewSession(kImageId));
  EXPECT_EQ(engineErrorOf(EngineRetouch::updatePreview(kImageId, values, false)), "预览会话不存在: 4711");
}

}  // namespace
}  // namespace test_support
