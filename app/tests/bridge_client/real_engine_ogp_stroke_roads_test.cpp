// The retouch strokes of a best group photo as a bake or a JPEG export draws them and as the layered PSD
// composes them, on the real engine library, against the preview's own drawing of the same strokes over a
// real photo: clone strokes whose source lies inside the photo or runs past its edge, blur and eraser strokes.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/service/ogp_bridge_strokes.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"
#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"
#include "python_run.h"
#include "support/ogp_ready_pack_gate.h"

namespace test_support {
namespace {

// A cat's fur: a smear of edge pixels shows on it at once.
const QString kRealPhoto = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/chelsea.png");
// A channel further than this from the preview is a pixel drawn otherwise (JPEG at quality 100 stays within a
// few levels on this photo).
constexpr int kChannelTolerance = 20;
// The engine's layered export masks soft dabs by their maximum where the preview lightens them together, and
// places each dab at its exact centre where the preview rounds it to a whole pixel: a few pixels of a brush's
// rim may differ by more than the tolerance (a smear of edge pixels is thousands).
constexpr double kMostPixelsOff = 0.002;
const QRect kUntouchedSpot(21, 19, 25, 27);

OgpRetouchStroke stroke(int kind, std::vector<float> points, double radius, double hardness, QPointF source = {}) {
  OgpRetouchStroke s;
  s.kind = kind;
  s.points = std::move(points);
  s.brushRadius = radius;
  s.hardness = hardness;
  s.sourceX = source.x();
  s.sourceY = source.y();
  s.opacity = 1;
  return s;
}

std::vector<float> line(float x0, float x1, float y) {
  std::vector<float> points;
  for (float x = x0; x <= x1; x += 10) points.insert(points.end(), {x, y});
  return points;
}

struct StrokeCase {
  const char* name;
  std::vector<OgpRetouchStroke> strokes;
  bool previewChangesPhoto;
};

std::vector<StrokeCase> strokeCases() {
  const OgpRetouchStroke cloneInside = stroke(kOgpStrokeKindCloneStamp, line(200, 320, 210), 14, 0.5, {200, 90});
  // Copied from 90 px to the left: the first 90 px of the stroke would read beyond the photo's left edge.
  const OgpRetouchStroke pastLeft = stroke(kOgpStrokeKindCloneStamp, line(30, 200, 150), 16, 0.5, {-60, 150});
  const OgpRetouchStroke pastTop = stroke(kOgpStrokeKindCloneStamp, line(250, 400, 40), 12, 1, {250, 5});
  const OgpRetouchStroke erasesWhatShowed = stroke(kOgpStrokeKindEraser, line(70, 240, 150), 26, 1);
  const OgpRetouchStroke erasesInside = stroke(kOgpStrokeKindEraser, line(190, 330, 210), 24, 1);
  const OgpRetouchStroke blur = stroke(kOgpStrokeKindBlur, line(60, 380, 260), 18, 0.5);
  return {
      {"clone with its source inside", {cloneInside}, true},
      {"clone past the left edge", {pastLeft}, true},
      {"clone past the top edge with a hard brush", {pastTop}, true},
      {"clone past the edge, then erased where it showed", {pastLeft, erasesWhatShowed}, false},
      {"clone inside, then erased", {cloneInside, erasesInside}, false},
      {"blur", {blur}, true},
      {"blur listed before a clone past the edge", {blur, pastTop}, true},
  };
}

// The preview's drawing: the committed strokes' picture over the photo, the photo being clone and blur source
// and working base alike (nothing else is edited).
QImage previewOf(const QImage& photo, QSizeF content, const std::vector<OgpRetouchStroke>& strokes) {
  OgpBrushStampCache stamps;
  const std::optional<QImage> picture =
      ogpRenderCommittedStrokes({{photo, QImage(), photo}, content, strokes, {}}, stamps, [] { return true; });
  QImage shown = photo.scaled(content.toSize()).convertToFormat(QImage::Format_RGB32);
  QPainter painter(&shown);
  if (picture && !picture->isNull()) painter.drawImage(QPointF(0, 0), *picture);
  return shown;
}

struct Difference {
  qsizetype off = 0;  // pixels with a channel beyond the tolerance
  int worst = 0;
  QRect where;
};

Difference differenceOf(const QImage& a, const QImage& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int channel = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
      d.worst = std::max(d.worst, channel);
      if (channel <= kChannelTolerance) continue;
      ++d.off;
      d.where |= QRect(x, y, 1, 1);
    }
  }
  return d;
}

std::string describe(const Difference& d) {
  return QStringLiteral("%1 pixels off (worst channel %2) within %3,%4 %5×%6")
      .arg(d.off)
      .arg(d.worst)
      .arg(d.where.x())
      .arg(d.where.y())
      .arg(d.where.width())
      .arg(d.where.height())
      .toStdString();
}

class OgpStrokeRoadsOnRealEngine : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    QImage real = QImage(kRealPhoto).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(real.isNull()) << "python3-skimage's sample photo is missing";
    // A red spot no stroke reaches, its edges off the 2 × 2 chroma blocks: a subsampled encode of the bake
    // bleeds the fur's colour into them.
    QPainter spot(&real);
    spot.fillRect(kUntouchedSpot, Qt::red);
    spot.end();
    photoPath_ = folder.filePath(QStringLiteral("photo.jpg"));
    saveFullChromaJpeg(real, photoPath_);
    photo_ = QImage(photoPath_).convertToFormat(QImage::Format_RGB32);
    content_ = ogpPreviewContentSize(photo_.width(), photo_.height());
  }

  // As a camera's full-quality JPEG: every pixel's colour kept.
  void saveFullChromaJpeg(const QImage& image, const QString& path) {
    const QString png = folder.filePath(QStringLiteral("photo_source.png"));
    ASSERT_TRUE(image.save(png, "PNG"));
    runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\n"
                                     "Image.open(sys.argv[1]).convert('RGB')"
                                     ".save(sys.argv[2], quality=100, subsampling=0)\n"),
                      {png, path});
  }

  // The file a bake or a JPEG export of the unedited photo writes: its copy with the strokes drawn in.
  QImage bakedJpeg(const std::vector<OgpRetouchStroke>& strokes, const QString& name) {
    const QString out = folder.filePath(name + QStringLiteral(".jpg"));
    QFile::remove(out);
    EXPECT_TRUE(QFile::copy(photoPath_, out));
    runUntilDone(engine_.drawStrokesIntoJpeg(out, photoPath_, 100, strokes, content_));
    return QImage(out).convertToFormat(QImage::Format_RGB32);
  }

  // The layered PSD's composite image as an outside reader decodes it.
  QImage psdComposite(const std::vector<OgpRetouchStroke>& strokes, const QString& name) {
    const QString psd = folder.filePath(name + QStringLiteral(".psd"));
    const QString png = folder.filePath(name + QStringLiteral("_psd.png"));
    runUntilDone(engine_.exportLayeredPsd(photoPath_, {}, folder.path(), {}, {}, 0, {},
                                          static_cast<float>(content_.height()), static_cast<float>(content_.width()),
                                          {}, psd, ogpBridgeStrokes(strokes)));
    runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\n"
                                     "Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])\n"),
                      {psd, png});
    return QImage(png).convertToFormat(QImage::Format_RGB32);
  }

  QString photoPath_;
  QImage photo_;
  QSizeF content_;
  OgpReadyPackGate packs_;
  OptimalGroupPhotoService service_{engineClient(), packs_};
  OgpDetailEngineClient engine_{engineClient(), service_};
};

TEST_F(OgpStrokeRoadsOnRealEngine, BakeAndJpegExportDrawWhatThePreviewShows) {
  ASSERT_EQ(content_, QSizeF(photo_.size())) << "the photo is small enough for its preview to be its own size";
  int index = 0;
  for (const StrokeCase& c : strokeCases()) {
    SCOPED_TRACE(c.name);
    const QImage preview = previewOf(photo_, content_, c.strokes);
    EXPECT_EQ(differenceOf(preview, photo_).off > 0, c.previewChangesPhoto);
    const QImage baked = bakedJpeg(c.strokes, QStringLiteral("case%1").arg(index++));
    ASSERT_EQ(baked.size(), photo_.size());
    const Difference d = differenceOf(baked, preview);
    EXPECT_EQ(d.off, 0) << describe(d);
  }
}

TEST_F(OgpStrokeRoadsOnRealEngine, TheLayeredPsdComposesWhatThePreviewShows) {
  int index = 0;
  for (const StrokeCase& c : strokeCases()) {
    SCOPED_TRACE(c.name);
    const QImage preview = previewOf(photo_, content_, c.strokes);
    const QImage composite = psdComposite(c.strokes, QStringLiteral("case%1").arg(index++));
    ASSERT_EQ(composite.size(), photo_.size());
    const Difference d = differenceOf(composite, preview);
    EXPECT_LE(double(d.off), kMostPixelsOff * double(photo_.width()) * photo_.height()) << describe(d);
  }
}

// A photo larger than its preview: the strokes, drawn on the smaller preview, land on the photo scaled up, so
// the bake brought down to the preview's size is the preview.
TEST_F(OgpStrokeRoadsOnRealEngine, ABakeOfAPhotoLargerThanItsPreviewIsThePreviewScaledUp) {
  const QImage large = QImage(kRealPhoto).scaled(photo_.size() * 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  saveFullChromaJpeg(large, photoPath_);
  const QImage photo = QImage(photoPath_).convertToFormat(QImage::Format_RGB32);
  content_ = ogpPreviewContentSize(photo.width(), photo.height());
  ASSERT_LT(content_.width(), photo.width());
  const QImage preview = previewOf(photo, content_, strokeCases()[3].strokes);
  const QImage baked = bakedJpeg(strokeCases()[3].strokes, QStringLiteral("large"))
                           .scaled(content_.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const Difference d = differenceOf(baked, preview);
  EXPECT_EQ(d.off, 0) << describe(d);
}

}  // namespace
}  // namespace test_support
