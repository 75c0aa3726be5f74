// A photo saved in a wide-gamut space with its profile embedded, as a camera set to Adobe RGB or a raw
// converter writing ProPhoto leaves it: the preview's decode and the compare's original show it in sRGB, the
// space the engine renders and exports in, so neither differs from the sRGB photo it was made from by more
// than the 8-bit round trip.
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "portrait_retouch/page/preview/pr_file_read.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"
#include "portrait_retouch/page/raw/pr_original_raster_image.h"
#include "run_until_done.h"
#include "support/project_pane_probe.h"

namespace {

const QString kPhoto = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png");

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ImageMagick (through LittleCMS) converts the sRGB photo into `space` and embeds its profile.
QString wideGamutJpeg(const QTemporaryDir& dir, QColorSpace::NamedColorSpace space, const QString& name) {
  const QString srgb = dir.filePath(QStringLiteral("srgb.icc"));
  const QString wide = dir.filePath(name + QStringLiteral(".icc"));
  const QString out = dir.filePath(name + QStringLiteral(".jpg"));
  if (!writeFile(srgb, QColorSpace(QColorSpace::SRgb).iccProfile()) || !writeFile(wide, QColorSpace(space).iccProfile())) {
    return {};
  }
  const int code = QProcess::execute(QStringLiteral("convert"),
                                     {kPhoto, QStringLiteral("-profile"), srgb, QStringLiteral("-profile"), wide,
                                      QStringLiteral("-quality"), QStringLiteral("98"), out});
  return code == 0 ? out : QString();
}

// The mean difference of the two pictures' R, G and B, in 8-bit levels.
double meanLevelDifference(const QImage& a, const QImage& b) {
  const QImage left = a.convertToFormat(QImage::Format_RGB888);
  const QImage right = b.convertToFormat(QImage::Format_RGB888);
  double total = 0;
  for (int y = 0; y < left.height(); ++y) {
    const uchar* p = left.constScanLine(y);
    const uchar* q = right.constScanLine(y);
    for (int x = 0; x < left.width() * 3; ++x) total += std::abs(int(p[x]) - int(q[x]));
  }
  return total / (double(left.width()) * left.height() * 3);
}

struct WideGamutCase {
  QColorSpace::NamedColorSpace space;
  const char* name;
};

class PrWideGamutDecodeTest : public ::testing::TestWithParam<WideGamutCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    jpeg = wideGamutJpeg(dir, GetParam().space, QString::fromLatin1(GetParam().name));
    ASSERT_FALSE(jpeg.isEmpty()) << "ImageMagick made no " << GetParam().name << " JPEG";
    reference = QImage(kPhoto);
    ASSERT_FALSE(reference.isNull());
  }

  QTemporaryDir dir;
  QString jpeg;
  QImage reference;
};

TEST_P(PrWideGamutDecodeTest, ThePreviewsDecodeShowsThePhotoInSrgb) {
  const QImage decoded = test_support::runUntilDone(prDecodePicture(readFile(jpeg)));
  ASSERT_EQ(decoded.size(), reference.size());
  EXPECT_LT(meanLevelDifference(decoded, reference), 2.0);
}

TEST_P(PrWideGamutDecodeTest, TheComparesOriginalShowsThePhotoInSrgb) {
  PrCameraRawPreviewCache cache{[](QString, std::uint32_t, std::uint8_t) -> QCoro::Task<QByteArray> { co_return {}; }};
  PrOriginalRasterImage original{cache, systemAppClock()};
  original.setInputs({.path = jpeg, .imageId = 1, .cacheDir = dir.filePath(QStringLiteral("cache")), .portrait = false});
  test_support::runUntilDone(original.idle());
  test_support::settlePosted();
  ASSERT_EQ(original.state(), PrOriginalRasterImage::State::Shown);
  ASSERT_EQ(original.image().size(), reference.size());
  EXPECT_LT(meanLevelDifference(original.image(), reference), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Spaces, PrWideGamutDecodeTest,
                         ::testing::Values(WideGamutCase{QColorSpace::AdobeRgb, "AdobeRgb"},
                                           WideGamutCase{QColorSpace::ProPhotoRgb, "ProPhotoRgb"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
