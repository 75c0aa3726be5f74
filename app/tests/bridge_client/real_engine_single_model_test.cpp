// The single-model tool calls from the app against the real engine library with the generated contract
// models: super resolution read to its end and taken, its failures as the client raises them, inpainting to a
// file and to a preview, the RGBA save, and the release text.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "python_run.h"

namespace test_support {
namespace {

constexpr const char* kModelsKey = "VEXILO_APP_SINGLE_MODEL_MODELS_DIR";

// A JPEG whose EXIF block holds the camera make "Maker".
QString writeJpegWithMake(const QString& path, QSize size) {
  QImage image(size, QImage::Format_RGB888);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 5) % 256, (y * 7) % 256, 128));
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
  }
  QByteArray tiff("II*\0\x08\0\0\0\x01\0\x0F\x01\x02\0\x06\0\0\0\x1A\0\0\0\0\0\0\0Maker\0", 32);
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  const int length = int(payload.size()) + 2;
  const QByteArray app1 = QByteArray("\xFF\xE1", 2).append(char(length >> 8)).append(char(length & 0xFF)) + payload;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(jpeg.left(2) + app1 + jpeg.mid(2));
  return path;
}

// What python3-pil reads of a file: "{format} {width}x{height} {camera make}".
QString pilFormatSizeAndMake(const QString& path) {
  return runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                                          "print('%s %dx%d %s' % (im.format, im.size[0], im.size[1], "
                                          "im.getexif().get(271)))\n"),
                           {path});
}

class SingleModelOnRealEngine : public RealEngineModelsTest {
 protected:
  void TearDown() override {
    runUntilDone(EngineSingleModel::releaseSuperResolution());
    RealEngineModelsTest::TearDown();
  }
};

TEST_F(SingleModelOnRealEngine, SuperResolutionIsReadToItsEndThenTaken) {
  loadContractModel("super_resolution", kModelsKey, "real_esrgan/RealESRGAN_x2.onnx");
  const QString photo = writeJpegWithMake(folder.filePath("原图.jpg"), QSize(120, 80));
  std::vector<bridge::ClusterProgress> items;
  const QString outcome = runUntilDone(EngineSingleModel::superResolve(
      photo, folder.filePath("放大.jpg"), 2, [&](const bridge::ClusterProgress& item) { items.push_back(item); }));
  EXPECT_EQ(outcome, QStringLiteral("Super resolution completed"));
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items.front().message, "正在读取图片");
  EXPECT_EQ(items.back().message, "完成");
  for (const auto& item : items) {
    EXPECT_EQ(item.stage, "super_resolution");
    EXPECT_GE(item.progress, 0.0);
    EXPECT_LE(item.progress, 1.0);
    EXPECT_EQ(item.total, 100u);
  }
  EXPECT_EQ(pilFormatSizeAndMake(folder.filePath("放大.jpg")), QStringLiteral("JPEG 240x160 Maker"));

  try {
    runUntilDone(EngineSingleModel::superResolve(photo, folder.filePath("x.jpg"), 3, {}));
    ADD_FAILURE() << "scale 3 did not fail";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("不支持的放大倍数: 3，仅支持 2 或 4"));
  }
  try {
    runUntilDone(EngineSingleModel::takeSuperResolveImageResult());
    ADD_FAILURE() << "a second take found an outcome";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("no super resolution result available"));
  }
  EXPECT_EQ(runUntilDone(EngineSingleModel::releaseSuperResolution()), QStringLiteral("已释放超分模型"));
  try {
    runUntilDone(EngineSingleModel::superResolve(photo, folder.filePath("y.jpg"), 2, {}));
    ADD_FAILURE() << "a released model still ran";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("超分模型未加载"));
  }
}

TEST_F(SingleModelOnRealEngine, InpaintingWritesFilesAndPreviewsAndSavesRgba) {
  loadContractModel("lama_inpaint", kModelsKey, "lama/lama_fourier_fp32.onnx");
  const QString photo = writeBlackPhoto("涂抹.png", QSize(90, 60), {{QRect(0, 0, 90, 60), QColor(200, 180, 160)}});
  const std::vector<bridge::InpaintStroke> strokes = {{{45, 30, 60, 30}, 6, false}};

  EXPECT_EQ(runUntilDone(EngineSingleModel::inpaintImage(photo, strokes, folder.filePath("修复.png"))),
            QStringLiteral("Inpaint completed"));
  EXPECT_EQ(pilFormatSizeAndMake(folder.filePath("修复.png")), QStringLiteral("PNG 90x60 None"));

  const QByteArray preview = runUntilDone(EngineSingleModel::inpaintPreview(photo, strokes));
  ASSERT_EQ(preview.size(), 8 + 90 * 60 * 4);
  const QByteArray pixels = preview.mid(8);
  EXPECT_LT(uchar(pixels[(30 * 90 + 50) * 4]), 100) << "the contract model paints the stroke dark";
  EXPECT_EQ(uchar(pixels[(5 * 90 + 5) * 4]), 200) << "far from the stroke the photo is kept";

  EXPECT_EQ(runUntilDone(EngineImageTools::inpaintSavePreviewRgba(pixels, 90, 60, folder.filePath("预览.jpg"), 98)),
            QStringLiteral("Saved"));
  EXPECT_EQ(pilFormatSizeAndMake(folder.filePath("预览.jpg")), QStringLiteral("JPEG 90x60 None"));
  try {
    runUntilDone(EngineSingleModel::inpaintPreview(photo, {}));
    ADD_FAILURE() << "no strokes did not fail";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("未提供任何笔触，请先涂抹需要修复的区域"));
  }
}

}  // namespace
}  // namespace test_support
