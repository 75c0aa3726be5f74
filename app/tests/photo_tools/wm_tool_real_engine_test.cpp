// The watermark tool's controller on the real engine library: unchanged copies at opacity 0, suffixed names
// for a photo listed twice, PNG kept as PNG, a visible watermark that leaves the photo's size alone, and the
// preview covering the boxes the engine writes: every nine-grid cell, the custom position, the tiled lattice
// and text glyphs.
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/page/watermark_tool_preview.h"
#include "photo_tools/page/wm_custom_watermark_overlay.h"
#include "photo_tools/service/pt_engine_calls.h"
#include "page/component/watermark/tiled_pattern_raster.h"
#include "pt_real_engine_fixture.h"
#include "run_until_done.h"
#include "support/pump_until.h"

namespace test_support {
namespace {

class WmToolRealEngineTest : public PtRealEngineTest {
 protected:
  std::unique_ptr<WatermarkToolController> tool() {
    WatermarkToolDeps deps;
    deps.exportImage = ptWatermarkExportCall(api);
    deps.imageDimensions = ptImageDimensionsCall(api);
    deps.systemTempFolder = folder.filePath(QStringLiteral("tmp"));
    EXPECT_TRUE(QDir().mkpath(deps.systemTempFolder));
    auto made = std::make_unique<WatermarkToolController>(env(), std::move(deps));
    made->onInit();
    return made;
  }

  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
};

TEST_F(WmToolRealEngineTest, OpacityZeroWritesByteIdenticalCopiesUnderFreeNames) {
  const QString jpeg = writeImage(QStringLiteral("in/IMG_2.JPG"), {320, 200}, "JPEG");
  const QString png = writeImage(QStringLiteral("in/IMG_1.PNG"), {120, 90}, "PNG");
  const QString out = subfolder(QStringLiteral("out"));
  auto wm = tool();
  wm->addPhotos({jpeg, jpeg, png});
  wm->setWmText(QStringLiteral("样片"));
  wm->setOpacity(0);
  pickedFolder = out;
  runUntilDone(wm->pickOutputDirectory());
  runUntilDone(wm->exportAll());
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("成功 3 张（1 个文件名已自动加后缀）"));
  EXPECT_EQ(bytesOf(QDir(out).filePath(QStringLiteral("IMG_2.JPG"))), bytesOf(jpeg));
  EXPECT_EQ(bytesOf(QDir(out).filePath(QStringLiteral("IMG_2_1.JPG"))), bytesOf(jpeg));
  EXPECT_EQ(bytesOf(QDir(out).filePath(QStringLiteral("IMG_1.PNG"))), bytesOf(png));
  EXPECT_EQ(openedFolders, QStringList{out});
}

TEST_F(WmToolRealEngineTest, VisibleWatermarkKeepsEachPhotosFormatAndSize) {
  const QString jpeg = writeImage(QStringLiteral("in/IMG_2.JPG"), {640, 400}, "JPEG");
  const QString png = writeImage(QStringLiteral("in/IMG_1.PNG"), {300, 500}, "PNG");
  const QString out = subfolder(QStringLiteral("out"));
  auto wm = tool();
  wm->addPhotos({jpeg, png});
  wm->setWmText(QStringLiteral("样片水印"));
  wm->setOpacity(100);
  wm->setWmLayout(1);
  pickedFolder = out;
  runUntilDone(wm->pickOutputDirectory());
  runUntilDone(wm->exportAll());
  EXPECT_EQ(pillowSizes(out), QStringLiteral("IMG_1.PNG PNG 300 500\nIMG_2.JPG JPEG 640 400"));
  EXPECT_NE(bytesOf(QDir(out).filePath(QStringLiteral("IMG_1.PNG"))), bytesOf(png));
  EXPECT_EQ(wm->previewWidth(), 640);
  EXPECT_EQ(wm->previewHeight(), 400);
}

// The box of the pixels that are clearly red in the image; empty when there are none.
QRect redBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80) box |= QRect(x, y, 1, 1);
    }
  return box;
}

void expectSameBox(const QRect& engine, const QRectF& preview, double tolerance) {
  EXPECT_NEAR(engine.left(), preview.left(), tolerance);
  EXPECT_NEAR(engine.top(), preview.top(), tolerance);
  EXPECT_NEAR(engine.right() + 1, preview.right(), tolerance);
  EXPECT_NEAR(engine.bottom() + 1, preview.bottom(), tolerance);
}

TEST_F(WmToolRealEngineTest, CustomPositionPreviewCoversTheBoxTheEngineWrites) {
  QImage grey(900, 600, QImage::Format_RGB888);
  grey.fill(qRgb(40, 40, 40));
  const QString photo = folder.filePath(QStringLiteral("in/IMG_3.PNG"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(photo).absolutePath()) && grey.save(photo));
  QImage red(64, 64, QImage::Format_ARGB32);
  red.fill(qRgb(255, 0, 0));
  pickedOpenFile = folder.filePath(QStringLiteral("red.png"));
  ASSERT_TRUE(red.save(*pickedOpenFile));
  const QString out = subfolder(QStringLiteral("out"));
  auto wm = tool();
  wm->addPhotos({photo});
  runUntilDone(wm->pickWatermarkPng());
  wm->setWmLayout(2);
  wm->setOpacity(100);
  wm->setCustomNorm(0.25, 0.75);
  pickedFolder = out;
  runUntilDone(wm->pickOutputDirectory());
  runUntilDone(wm->exportAll());
  const QImage written(QDir(out).filePath(QStringLiteral("IMG_3.PNG")));
  ASSERT_FALSE(written.isNull());

  QWidget window;
  PtWmCustomWatermarkOverlay overlay(*wm, &window);
  overlay.setGeometry(0, 0, 900, 600);  // one widget pixel per photo pixel
  const QRectF unit = overlay.unitBoxInPhoto();
  QImage painted(900, 600, QImage::Format_RGB32);
  painted.fill(qRgb(40, 40, 40));
  overlay.render(&painted);
  expectSameBox(redBox(painted), unit, 1);
  expectSameBox(redBox(written), unit, 2);
}

// The boxes of the separate clearly red areas (4-connected), ordered by their top-left corner.
std::vector<QRect> redBoxes(const QImage& image) {
  const auto red = [&](int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
  };
  std::vector<char> seen(size_t(image.width()) * image.height(), 0);
  std::vector<QRect> boxes;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (seen[size_t(y) * image.width() + x] || !red(x, y)) continue;
      QRect box;
      std::deque<QPoint> open{{x, y}};
      seen[size_t(y) * image.width() + x] = 1;
      while (!open.empty()) {
        const QPoint at = open.front();
        open.pop_front();
        box |= QRect(at, QSize(1, 1));
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint next = at + step;
          if (!image.rect().contains(next) || seen[size_t(next.y()) * image.width() + next.x()] || !red(next.x(), next.y()))
            continue;
          seen[size_t(next.y()) * image.width() + next.x()] = 1;
          open.push_back(next);
        }
      }
      // Specks of a few pixels are anti-aliasing, not a mark.
      if (box.width() > 3 && box.height() > 3) boxes.push_back(box);
    }
  std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) {
    return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
  });
  return boxes;
}

// The share of the clearly red pixels of `a` that have one of `b` within `radius` pixels either way.
double redShareNear(const QImage& a, const QImage& b, int radius) {
  const auto red = [](const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
  };
  const int w = b.width();
  const int h = b.height();
  // Counts of red pixels of b above and left of each point, to count any square at once.
  std::vector<int> sums(size_t(w + 1) * (h + 1), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      sums[size_t(y + 1) * (w + 1) + x + 1] = int(red(b, x, y)) + sums[size_t(y) * (w + 1) + x + 1] +
                                             sums[size_t(y + 1) * (w + 1) + x] - sums[size_t(y) * (w + 1) + x];
  int redInA = 0;
  int near = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (!red(a, x, y)) continue;
      ++redInA;
      const int left = std::clamp(x - radius, 0, w);
      const int right = std::clamp(x + radius + 1, 0, w);
      const int top = std::clamp(y - radius, 0, h);
      const int bottom = std::clamp(y + radius + 1, 0, h);
      const int inSquare = sums[size_t(bottom) * (w + 1) + right] - sums[size_t(top) * (w + 1) + right] -
                           sums[size_t(bottom) * (w + 1) + left] + sums[size_t(top) * (w + 1) + left];
      if (inSquare > 0) ++near;
    }
  return redInA == 0 ? 0.0 : double(near) / redInA;
}

bool sameWithin(const QRect& a, const QRect& b, int tolerance) {
  return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance &&
         std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

// Every box of the engine's file has one in the preview within the tolerance, and no box is left over.
void expectSameBoxes(const std::vector<QRect>& engine, std::vector<QRect> preview, int tolerance) {
  ASSERT_FALSE(engine.empty());
  EXPECT_EQ(engine.size(), preview.size());

  for (const QRect& written : engine) {
    const auto match = std::find_if(preview.begin(), preview.end(),
                                    [&](const QRect& shown) { return sameWithin(written, shown, tolerance); });
    if (match == preview.end()) {
      ADD_FAILURE() << "no preview box near the engine's " << written.x() << "," << written.y() << " "
                    << written.width() << "x" << written.height();
      continue;
    }
    preview.erase(match);
  }
}

class WmToolPreviewAgreementTest : public WmToolRealEngineTest {
 protected:
  // A dark grey photo of `size` listed, the output folder picked, and the tool returned.
  std::unique_ptr<WatermarkToolController> toolWithPhoto(QSize size) {
    QImage grey(size, QImage::Format_RGB888);
    grey.fill(qRgb(40, 40, 40));
    photoPath = folder.filePath(QStringLiteral("in/IMG_4.PNG"));
    EXPECT_TRUE(QDir().mkpath(QFileInfo(photoPath).absolutePath()) && grey.save(photoPath));
    auto wm = tool();
    wm->addPhotos({photoPath});
    EXPECT_TRUE(pumpUntil([&] { return wm->previewWidth() == size.width(); }));
    wm->setOpacity(100);
    pickedFolder = subfolder(QStringLiteral("out"));
    runUntilDone(wm->pickOutputDirectory());
    return wm;
  }

  void pickRedPicture(WatermarkToolController& wm, QSize size) {
    QImage red(size, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    pickedOpenFile = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(*pickedOpenFile));
    runUntilDone(wm.pickWatermarkPng());
    wm.setWmType(1);
  }

  // What the engine writes for the current settings (a fresh output folder each time).
  QImage exported(WatermarkToolController& wm) {
    pickedFolder = subfolder(QStringLiteral("out%1").arg(++_runs));
    runUntilDone(wm.pickOutputDirectory());
    runUntilDone(wm.exportAll());
    return QImage(QDir(*pickedFolder).filePath(QStringLiteral("IMG_4.PNG")));
  }

  // What the preview shows, painted at the photo's size once its photo, picture and lattice are ready.
  QImage previewed(WatermarkToolPreview& preview, QSize size) {
    const auto paint = [&] {
      QImage painted(size, QImage::Format_RGB32);
      painted.fill(Qt::black);
      QPainter painter(&painted);
      preview.paintContent(painter, size, 1.0);
      return painted;
    };
    EXPECT_TRUE(pumpUntil([&] { return preview.photoCurrent(); }));
    const PpWatermarkVisualConfig& config = *preview.watermark().params().config;
    if (config.isImage()) {
      EXPECT_TRUE(pumpUntil([&] { return !preview.watermark().picture().isNull(); }));
    }
    if (config.isTiled()) {
      paint();  // asks for the lattice's raster
      EXPECT_TRUE(pumpUntil([&] {
        TiledPatternRaster* raster = preview.watermark().raster();
        return raster && !raster->busy() && !raster->image().isNull();
      }));
    }
    return paint();
  }

  QString photoPath;
  int _runs = 0;
};

TEST_F(WmToolPreviewAgreementTest, EveryNineGridCellOfAPictureCoversTheEnginesBox) {
  const QSize size(900, 600);
  auto wm = toolWithPhoto(size);
  pickRedPicture(*wm, {64, 32});
  WatermarkToolPreview preview(*wm, clock);
  const struct {
    int angle;
    int scale;
  } looks[] = {{0, 100}, {30, 60}};
  for (const auto& look : looks) {
    wm->setAngleDeg(look.angle);
    wm->setImageScalePercent(look.scale);
    for (int cell = 0; cell < 9; ++cell) {
      SCOPED_TRACE(testing::Message() << "cell " << cell << " angle " << look.angle);
      wm->setGridIndex(cell);
      expectSameBoxes(redBoxes(exported(*wm)), redBoxes(previewed(preview, size)), 2);
    }
  }
}

TEST_F(WmToolPreviewAgreementTest, TiledPictureLatticeCoversTheEnginesBoxes) {
  const QSize size(900, 600);
  auto wm = toolWithPhoto(size);
  pickRedPicture(*wm, {64, 32});
  wm->setWmLayout(1);
  WatermarkToolPreview preview(*wm, clock);
  for (const int angle : {0, 20}) {
    SCOPED_TRACE(testing::Message() << "angle " << angle);
    wm->setAngleDeg(angle);
    clock->advanceBy(TiledPatternRaster::kDebounceMs);  // the new settings' lattice is due
    const std::vector<QRect> engine = redBoxes(exported(*wm));
    EXPECT_GE(engine.size(), 6u);
    expectSameBoxes(engine, redBoxes(previewed(preview, size)), 2);
  }
}

TEST_F(WmToolPreviewAgreementTest, CustomTextGlyphsCoverTheEnginesGlyphBox) {
  const QSize size(1200, 800);
  auto wm = toolWithPhoto(size);
  wm->setWmText(QStringLiteral("样片 Proof"));
  wm->setTextColorArgb(0xFFFF0000u);
  wm->setWmLayout(2);
  QWidget window;
  PtWmCustomWatermarkOverlay overlay(*wm, &window);
  overlay.setGeometry(QRect(QPoint(), size));  // one widget pixel per photo pixel
  const struct {
    double x;
    double y;
    int angle;
  } places[] = {{0.2, 0.3, 0}, {1.0, 0.0, 0}, {0.6, 0.8, 25}};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << place.x << "," << place.y << " angle " << place.angle);
    wm->setCustomNorm(place.x, place.y);
    wm->setAngleDeg(place.angle);
    QImage painted(size, QImage::Format_RGB32);
    painted.fill(qRgb(40, 40, 40));
    overlay.render(&painted);
    expectSameBoxes({redBox(exported(*wm))}, {redBox(painted)}, 4);
  }
}

TEST_F(WmToolPreviewAgreementTest, TextGlyphsCoverTheEnginesGlyphBox) {
  const QSize size(1200, 800);
  auto wm = toolWithPhoto(size);
  wm->setWmText(QStringLiteral("样片 Proof"));
  wm->setTextColorArgb(0xFFFF0000u);
  WatermarkToolPreview preview(*wm, clock);
  for (const int cell : {0, 4, 8}) {
    SCOPED_TRACE(testing::Message() << "cell " << cell);
    wm->setGridIndex(cell);
    expectSameBoxes({redBox(exported(*wm))}, {redBox(previewed(preview, size))}, 4);
  }
  // Tiled, turned glyphs fall apart into strokes: nearly every red pixel of either has one of the other near
  // it. The turned copies sit up to about 5 px from the engine's (the two renderers cut and turn the line
  // differently), so the guard is 8 px: a lattice moved by 12 px fails it.
  wm->setWmLayout(1);
  clock->advanceBy(TiledPatternRaster::kDebounceMs);
  const QImage engine = exported(*wm);
  const QImage shown = previewed(preview, size);
  EXPECT_GT(redShareNear(engine, shown, 8), 0.97);
  EXPECT_GT(redShareNear(shown, engine, 8), 0.97);
  EXPECT_LT(redShareNear(engine, shown.copy(QRect(QPoint(12, 12), size)), 8), 0.92);
}

}  // namespace
}  // namespace test_support
