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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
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

// A camera's 6000 × 4000 photo; under the sanitizers, which CI builds with on two cores, half as large, so
// that its full-size export stays within seconds there. The preview is 2000 pixels wide either way.
#if defined(VEXILO_SANITIZED_BUILD)
constexpr int kPhotoScale = 1;
#else
constexpr int kPhotoScale = 2;
#endif
constexpr QSize kPhotoSize(3000 * kPhotoScale, 2000 * kPhotoScale);
constexpr QSize kPreviewSize(2000, 1333);
constexpr QPointF kFaceCentres[] = {{1000.0 * kPhotoScale, 900.0 * kPhotoScale},
                                    {2000.0 * kPhotoScale, 1000.0 * kPhotoScale}};
constexpr double kFaceRadius = 150.0 * kPhotoScale;

// The largest change of a colour channel between two previews over the pixels `where` picks, with `where`
// given preview coordinates mapped back onto the photo.
template <class Where>
int largestChange(const QImage& a, const QImage& b, Where where) {
  const double scale = double(kPhotoSize.width()) / kPreviewSize.width();
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (!where(QPointF(x * scale, y * scale))) continue;
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  return largest;
}

// Inside the box of a face (a disc's bounding square) on the photo.
bool insideAFaceBox(const QPointF& at) {
  return std::any_of(std::begin(kFaceCentres), std::end(kFaceCentres), [&](const QPointF& centre) {
    return std::abs(at.x() - centre.x()) <= kFaceRadius && std::abs(at.y() - centre.y()) <= kFaceRadius;
  });
}

// Farther than four face widths from each face's centre.
bool farFromEveryFace(const QPointF& at) {
  return std::all_of(std::begin(kFaceCentres), std::end(kFaceCentres), [&](const QPointF& centre) {
    return std::hypot(at.x() - centre.x(), at.y() - centre.y()) > 8 * kFaceRadius;
  });
}

class RetouchOnRealEngine : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    loadRetouchContractModels();
  }

  void TearDown() override {
    runUntilDone(EngineRetouch::releaseAllPreviewSessions());
    releaseRetouchContractModels();
    RealEngineModelsTest::TearDown();
  }

  // A grey JPEG of the photo's size with two bright red discs, each of which the contract detector takes
  // for a face, and an EXIF block naming the camera.
  QString writeTwoFacePhoto(const QString& name) {
    QImage image(kPhotoSize, QImage::Format_RGB888);
    image.fill(QColor(90, 100, 110));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 170, 140));
    for (const QPointF& centre : kFaceCentres) painter.drawEllipse(centre, kFaceRadius, kFaceRadius);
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
  EXPECT_EQ(opened->size(), kPreviewSize);

  bridge::RetouchValueRun values;
  values.exposure = 1.0f;
  const std::optional<QImage> brighter =
      decodeRetouchPreviewBuffer(runUntilDone(EngineRetouch::updatePreview(kImageId, values, false)));
  values.face_slimming_degree = 0.8f;
  const std::optional<QImage> slimmer =
      decodeRetouchPreviewBuffer(runUntilDone(EngineRetouch::updatePreview(kImageId, values, false)));
  ASSERT_TRUE(brighter && slimmer);
  EXPECT_EQ(brighter->size(), kPreviewSize);
  EXPECT_EQ(slimmer->size(), kPreviewSize);
  EXPECT_GT(qGray(brighter->pixel(100, 100)), qGray(opened->pixel(100, 100)) + 10) << "exposure brightens";
  // The face slider draws the faces' contours in, and leaves the photo far from them as it was.
  EXPECT_GT(largestChange(*slimmer, *brighter, insideAFaceBox), 60) << "the faces are reshaped";
  EXPECT_LE(largestChange(*slimmer, *brighter, farFromEveryFace), 1) << "the background stays";

  const QString cache = folder.filePath("cache");
  const QString thumbnail = runUntilDone(EngineRetouch::savePreviewThumbnail(cache, kImageId));
  EXPECT_EQ(thumbnail, cache + "/4711_thumb_full.jpg");
  EXPECT_EQ(pilSizeAndMake(thumbnail), "300x199 None");
  EXPECT_EQ(pilSizeAndMake(cache + "/4711_preview_full.jpg"), "2000x1333 None");

  const EngineRetouchCrop crop{.left = 0.1, .top = 0.2, .right = 0.6, .bottom = 0.7};
  const QString exported =
      runUntilDone(EngineRetouch::retouchPortraitImage(photo, folder.filePath("成片.jpg"), values, crop, 0, 90));
  EXPECT_EQ(exported, folder.filePath("成片.jpg"));
  const QSize cropped = kPhotoSize / 2;
  EXPECT_EQ(pilSizeAndMake(exported), QStringLiteral("%1x%2 VexiloCam").arg(cropped.width()).arg(cropped.height()));

  runUntilDone(EngineRetouch::releasePreviewSession(kImageId));
  EXPECT_EQ(engineErrorOf(EngineRetouch::updatePreview(kImageId, values, false)), "预览会话不存在: 4711");
}

}  // namespace
}  // namespace test_support
