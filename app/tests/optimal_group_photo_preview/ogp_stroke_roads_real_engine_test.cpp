// The retouch strokes of a best group photo as a bake or a JPEG export draws them and as the layered PSD
// composes them, on the real engine library, against what the preview shows of the same strokes over a real
// photo (the clone stamp overlay over the preview raster, grabbed as the screen shows it): clone strokes whose
// source lies inside the photo or runs past its edge, blur and eraser strokes; and photos larger than Qt reads
// by default.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QThreadPool>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"
#include "optimal_group_photo/service/ogp_bridge_strokes.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "python_run.h"
#include "support/ogp_ready_pack_gate.h"
#include "utils/full_size_image_reads.h"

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

// The preview raster as the detail page lays it under its overlays: at one screen pixel a preview pixel.
class PreviewStage final : public QWidget {
 public:
  explicit PreviewStage(QImage raster) : _raster(std::move(raster)) { setFixedSize(_raster.size()); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, _raster); }

 private:
  QImage _raster;
};

// What the preview shows: the clone stamp overlay, given the preview raster as clone source and the working base
// as the eraser's, renders the committed strokes on the thread pool; the stage is grabbed once that picture shows.
QImage shownPreview(const QImage& raster, const QImage& workingBase, const std::vector<OgpRetouchStroke>& strokes) {
  PreviewStage stage(raster);
  auto* overlay = new OgpCloneStampOverlay(&stage);
  overlay->setGeometry(stage.rect());
  OgpCloneStampOverlayInputs inputs;
  inputs.width = raster.width();
  inputs.height = raster.height();
  inputs.previewImage = raster;
  inputs.eraserBaseImage = workingBase;
  inputs.retouchStrokes = strokes;
  overlay->setInputs(std::move(inputs));
  for (int round = 0; round < 100 && overlay->committedRenderRunning(); ++round) {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(overlay->committedRenderRunning()) << "the overlay's render never landed";
  return stage.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A JPEG read at `size` the way the test reads every large photo, so both sides of a comparison scale alike.
QImage readAt(const QString& path, QSize size) {
  QImageReader reader(path);
  reader.setScaledSize(size);
  return reader.read().convertToFormat(QImage::Format_RGB32);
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
  static void SetUpTestSuite() {
    appAllowFullSizeImageReads();  // as the app's start-up does
    RealEngineModelsTest::SetUpTestSuite();
  }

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

  // The photo scaled up to `size` and written over the fixture's photo; only the file stays in memory's stead.
  void writeLargeCopy(QSize size) {
    QImageWriter writer(photoPath_, "jpeg");
    writer.setQuality(95);
    ASSERT_TRUE(writer.write(QImage(kRealPhoto).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
        << writer.errorString().toStdString();
  }

  // The file a bake or a JPEG export of the unedited photo writes: its copy with the strokes drawn in.
  QImage bakedJpeg(const std::vector<OgpRetouchStroke>& strokes, const QString& name) {
    const QString out = folder.filePath(name + QStringLiteral(".jpg"));
    QFile::remove(out);
    EXPECT_TRUE(QFile::copy(photoPath_, out));
    runUntilDone(engine_.drawStrokesIntoJpeg(out, photoPath_, 100, strokes, content_));
    return QImage(out).convertToFormat(QImage::Format_RGB32);
  }

  // The layered PSD as psd-tools reads it: the composite image the file stores, and its layers composed anew.
  struct PsdReading {
    QImage stored;
    QImage layers;
  };
  PsdReading readPsd(const std::vector<OgpRetouchStroke>& strokes, const QString& name) {
    const QString psd = folder.filePath(name + QStringLiteral(".psd"));
    const QString stored = folder.filePath(name + QStringLiteral("_stored.png"));
    const QString layers = folder.filePath(name + QStringLiteral("_layers.png"));
    runUntilDone(engine_.exportLayeredPsd(photoPath_, {}, folder.path(), {}, {}, 0, {},
                                          static_cast<float>(content_.height()), static_cast<float>(content_.width()),
                                          {}, psd, ogpBridgeStrokes(strokes)));
    runPython3Snippet(QStringLiteral("import sys\nfrom psd_tools import PSDImage\n"
                                     "psd = PSDImage.open(sys.argv[1])\n"
                                     "psd.topil().convert('RGB').save(sys.argv[2])\n"
                                     "psd.composite(force=True).convert('RGB').save(sys.argv[3])\n"),
                      {psd, stored, layers});
    return {QImage(stored).convertToFormat(QImage::Format_RGB32), QImage(layers).convertToFormat(QImage::Format_RGB32)};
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
    const QImage preview = shownPreview(photo_, photo_, c.strokes);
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
    const QImage preview = shownPreview(photo_, photo_, c.strokes);
    const PsdReading read = readPsd(c.strokes, QStringLiteral("case%1").arg(index++));
    for (const QImage& composite : {read.stored, read.layers}) {
      ASSERT_EQ(composite.size(), photo_.size());
      const Difference d = differenceOf(composite, preview);
      EXPECT_LE(double(d.off), kMostPixelsOff * double(photo_.width()) * photo_.height()) << describe(d);
    }
  }
}

// A photo larger than its preview: the strokes, drawn on the smaller preview, land on the photo scaled up, so
// the bake brought down to the preview's size is the preview.
TEST_F(OgpStrokeRoadsOnRealEngine, ABakeOfAPhotoLargerThanItsPreviewIsThePreviewScaledUp) {
  struct SizeCase {
    const char* name;
    QSize photo;
  };
  // A clone whose source lies inside: on a photo scaled up this much, only it changes pixels beyond the tolerance.
  const std::vector<OgpRetouchStroke> strokes = strokeCases()[0].strokes;
  // 40 MP: above the 128 MB that Qt reads by default (about 33.5 MP).
  const std::vector<SizeCase> sizes = {{"eight times the photo", photo_.size() * 8}, {"40 MP", QSize(7752, 5160)}};
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(c.name);
    writeLargeCopy(c.photo);
    content_ = ogpPreviewContentSize(c.photo.width(), c.photo.height());
    ASSERT_LT(content_.width(), c.photo.width());
    const QImage raster = readAt(photoPath_, content_.toSize());
    const QImage preview = shownPreview(raster, raster, strokes);
    EXPECT_GT(differenceOf(preview, raster).off, 0) << "the strokes show on the preview";
    const QString out = folder.filePath(QStringLiteral("large.jpg"));
    QFile::remove(out);
    ASSERT_TRUE(QFile::copy(photoPath_, out));
    runUntilDone(engine_.drawStrokesIntoJpeg(out, photoPath_, 100, strokes, content_));
    const QString written = runPython3Snippet(
        QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.format, *im.size)\n"),
        {out});
    EXPECT_EQ(written, QStringLiteral("JPEG %1 %2").arg(c.photo.width()).arg(c.photo.height()));
    const Difference d = differenceOf(readAt(out, content_.toSize()), preview);
    EXPECT_EQ(d.off, 0) << describe(d);
  }
}

}  // namespace
}  // namespace test_support
