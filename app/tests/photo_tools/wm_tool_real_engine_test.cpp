// The watermark tool's controller on the real engine library: unchanged copies at opacity 0, suffixed names
// for a photo listed twice, PNG kept as PNG, and a visible watermark that leaves the photo's size alone.
#include <QFile>
#include <gtest/gtest.h>

#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/page/wm_custom_watermark_overlay.h"
#include "photo_tools/service/pt_engine_calls.h"
#include "pt_real_engine_fixture.h"
#include "run_until_done.h"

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

}  // namespace
}  // namespace test_support
