// The watermark tool's controller on the real engine library: unchanged copies at opacity 0, suffixed names
// for a photo listed twice, PNG kept as PNG, and a visible watermark that leaves the photo's size alone.
#include <QFile>
#include <gtest/gtest.h>

#include "photo_tools/controller/watermark_tool_controller.h"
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

}  // namespace
}  // namespace test_support
