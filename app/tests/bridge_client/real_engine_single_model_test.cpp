// The single-model tool calls from the app against the real engine library with the generated contract
// models: super resolution read to its end and taken, its failures as the client raises them, inpainting to a
// file and to a preview, the RGBA save, face restoration to both file kinds and to a preview, and the release
// texts.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "bridge_client/red_face_photo.h"
#include "python_run.h"

namespace test_support {
namespace {

// Runs super resolution, inpainting and face restoration through the app's client and checks the
// files with Pillow, the previews by their bytes and the failures by their exact texts. Each test
// loads the contract models it needs before its first call; face restoration needs a detector
// model as well. Source photos are written into the fixture's folder, some with a camera make in
// their EXIF block, which shows whether an output kept the metadata. Release calls come last in a
// test, since the tool refuses to run after them.
constexpr const char* kModelsKey = "VEXILO_APP_SINGLE_MODEL_MODELS_DIR";

// Red climbs by 5 per column and green by 7 per row, both wrapping at 256: column 51 has red 255
// and column 52 has 4. The wraps give the photo hard edges as well as ramps.
QImage stripedPhoto(QSize size) {
  QImage image(size, QImage::Format_RGB888);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 5) % 256, (y * 7) % 256, 128));
  return image;
}

// A JPEG whose EXIF block holds the camera make "Maker".
QString writeJpegWithMake(const QString& path, const QImage& image) {
  QByteArray jpeg;
  {
    // The inner block closes the buffer before the encoded bytes are cut apart below.
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
  }
  // The length is given because the zeros inside would otherwise end the text. After the 8-byte
  // header comes a directory with one field, 0x010F (Make), ASCII, 6 bytes long at offset 0x1A =
  // 26, which is 8 + 2 + 12 + 4, right behind the directory.
  QByteArray tiff("II*\0\x08\0\0\0\x01\0\x0F\x01\x02\0\x06\0\0\0\x1A\0\0\0\0\0\0\0Maker\0", 32);
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  // A segment's length counts its own two bytes but not the FF E1 marker: 6 + 32 + 2 = 40, written
  // high byte first as 00 28.
  const int length = int(payload.size()) + 2;
  const QByteArray app1 = QByteArray("\xFF\xE1", 2).append(char(length >> 8)).append(char(length & 0xFF)) + payload;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The EXIF segment goes directly behind the two-byte start-of-image marker. The file is closed,
  // and so flushed, when the function returns.
  file.write(jpeg.left(2) + app1 + jpeg.mid(2));
  return path;
}

// What python3-pil reads of a file: "{format} {width}x{height} {camera make}".
QString pilFormatSizeAndMake(const QString& path) {
  // Tag 271 is 0x010F, the camera make; a file without it prints None.
  return runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                                          "print('%s %dx%d %s' % (im.format, im.size[0], im.size[1], "
                                          "im.getexif().get(271)))\n"),
                           {path});
}

class SingleModelOnRealEngine : public RealEngineModelsTest {
 protected:
  // Both releases run after every test, including those that loaded neither model, so releasing an
  // absent model must not fail.
  void TearDown() override {
    runUntilDone(EngineSingleModel::releaseSuperResolution());
    runUntilDone(EngineSingleModel::releaseFaceRestoration());
    RealEngineModelsTest::TearDown();
  }

  static void loadFaceRestorationModels() {
    loadContractModel("face_restoration", kModelsKey, "codeformer/codeformer.onnx");
    loadContractModel("face_detection", "VEXILO_APP_DETECTOR_MODELS_DIR", "face_detection.onnx");
  }
};

TEST_F(SingleModelOnRealEngine, SuperResolutionIsReadToItsEndThenTaken) {
  loadContractModel("super_resolution", kModelsKey, "real_esrgan/RealESRGAN_x2.onnx");
  const QString photo = writeJpegWithMake(folder.filePath("原图.jpg"), stripedPhoto(QSize(120, 80)));
  std::vector<bridge::ClusterProgress> items;
  // The callback stores into a local vector, which is sound because runUntilDone returns only
  // after the call has finished.
  const QString outcome = runUntilDone(EngineSingleModel::superResolve(
      photo, folder.filePath("放大.jpg"), 2, [&](const bridge::ClusterProgress& item) { items.push_back(item); }));
  EXPECT_EQ(outcome, QStringLiteral("Super resolution completed"));
  // The test stops here if items are missing, because front() and back() need a filled vector.
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items.front().message, "正在读取图片");
  EXPECT_EQ(items.back().message, "完成");
  for (const auto& item : items) {
    EXPECT_EQ(item.stage, "super_resolution");
    EXPECT_GE(item.progress, 0.0);
    EXPECT_LE(item.progress, 1.0);
    EXPECT_EQ(item.total, 100u);
  }
  // 120 × 80 doubled, with the make carried over from the source photo.
  EXPECT_EQ(pilFormatSizeAndMake(folder.filePath("放大.jpg")), QStringLiteral("JPEG 240x160 Maker"));

  try {
    runUntilDone(EngineSingleModel::superResolve(photo, folder.filePath("x.jpg"), 3, {}));
    ADD_FAILURE() << "scale 3 did not fail";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("不支持的放大倍数: 3，仅支持 2 或 4"));
  }
  try {
    // superResolve has already taken the first outcome and the refused scale left none, so a
    // direct take finds nothing.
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
  // The rectangle fills the whole photo with one colour, so a changed pixel stands out wherever it
  // is.
  const QString photo = writeBlackPhoto("涂抹.png", QSize(90, 60), {{QRect(0, 0, 90, 60), QColor(200, 180, 160)}});
  // The stroke runs from (45, 30) to (60, 30), so the pixel checked at (50, 30) lies on it and (5,
  // 5) is far away.
  const std::vector<bridge::InpaintStroke> strokes = {{{45, 30, 60, 30}, 6, false}};

  EXPECT_EQ(runUntilDone(EngineSingleModel::inpaintImage(photo, strokes, folder.filePath("修复.png"))),
            QStringLiteral("Inpaint completed"));
  EXPECT_EQ(pilFormatSizeAndMake(folder.filePath("修复.png")), QStringLiteral("PNG 90x60 None"));

  const QByteArray preview = runUntilDone(EngineSingleModel::inpaintPreview(photo, strokes));
  ASSERT_EQ(preview.size(), 8 + 90 * 60 * 4);
  const QByteArray pixels = preview.mid(8);
  EXPECT_LT(uchar(pixels[(30 * 90 + 50) * 4]), 100) << "the contract model paints the stroke dark";
  EXPECT_EQ(uchar(pixels[(5 * 90 + 5) * 4]), 200) << "far from the stroke the photo is kept";

  // Takes the pixels without their 8-byte header, which is why the size is passed separately.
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


// The RGB bytes of one pixel of a preview buffer.
QColor previewPixel(const QByteArray& preview, int width, int x, int y) {
  // Skips the header, then counts whole rows: in an 800-wide preview (400, 300) starts at 8 +
  // 240400 * 4 = 961608. The position is not checked against the buffer, so callers assert its
  // size first.
  const int at = 8 + (y * width + x) * 4;
  return QColor(uchar(preview[at]), uchar(preview[at + 1]), uchar(preview[at + 2]));
}

TEST_F(SingleModelOnRealEngine, FaceRestorationWritesJpegWithExifAndPng) {
  loadFaceRestorationModels();
  const QString photo = writeJpegWithMake(folder.filePath("人像.jpg"), redFacePhoto(QSize(800, 600), {400, 300}, 12));

  // A name without an extension is written as JPEG, and an upper-case .PNG is recognised as PNG.
  // The make survives in the JPEG files only.
  const struct {
    const char* name;
    const char* seen;
  } outputs[] = {{"修复.jpg", "JPEG 800x600 Maker"}, {"修复", "JPEG 800x600 Maker"}, {"修复.PNG", "PNG 800x600 None"}};
  for (const auto& output : outputs) {
    SCOPED_TRACE(output.name);
    const QString target = folder.filePath(QString::fromUtf8(output.name));
    EXPECT_EQ(runUntilDone(EngineSingleModel::restoreFaceImage(photo, target, false, false, 0.5f)),
              QStringLiteral("Face restoration completed"));
    EXPECT_EQ(pilFormatSizeAndMake(target), QString::fromUtf8(output.seen));
  }
}

TEST_F(SingleModelOnRealEngine, FaceRestorationPreviewIsSizedAndRestoredInsideTheFace) {
  loadFaceRestorationModels();
  const QImage original = redFacePhoto(QSize(800, 600), {400, 300}, 12);
  const QString photo = folder.filePath("人像.png");
  // PNG keeps the pixels exactly, so the corner can be compared for equality with the original.
  ASSERT_TRUE(original.save(photo, "PNG"));

  // Fidelity 1 makes the contract model answer the negative of the aligned face.
  const QByteArray full = runUntilDone(EngineSingleModel::restoreFacePreview(photo, false, false, 1.0f, std::nullopt));
  ASSERT_EQ(full.size(), 8 + 800 * 600 * 4);
  EXPECT_EQ(full.left(8), QByteArray("\x20\x03\0\0\x58\x02\0\0", 8)) << "width and height, little-endian";
  // The disc's centre has red 255 in the photo, so its negative must be dark.
  EXPECT_LT(previewPixel(full, 800, 400, 300).red(), 100) << "the bright face came back as its negative";
  EXPECT_EQ(previewPixel(full, 800, 5, 5), original.pixelColor(5, 5)) << "far from the face the photo is kept";
  // An ASSERT ends the loop at the first wrong pixel instead of reporting up to 480000 of them.
  for (int i = 0; i < 800 * 600; ++i) ASSERT_EQ(uchar(full[8 + i * 4 + 3]), 255) << "alpha at pixel " << i;

  // Reduced to 400×300, then enlarged to the working size whose shorter side is 512.
  const QByteArray reduced = runUntilDone(EngineSingleModel::restoreFacePreview(photo, true, false, 0.0f, 400u));
  // Scaling 300 up to 512 makes the width 400 * 512 / 300 = 682.67, rounded to 683, or AB 02 in
  // the header.
  ASSERT_EQ(reduced.size(), 8 + 683 * 512 * 4);
  EXPECT_EQ(reduced.left(8), QByteArray("\xAB\x02\0\0\0\x02\0\0", 8));
}

TEST_F(SingleModelOnRealEngine, FaceRestorationFailuresAndReleaseSurfaceTheirTexts) {
  loadFaceRestorationModels();
  const QString noFace = writeBlackPhoto("无脸.png", QSize(640, 600), {});
  const QString face = folder.filePath("人像.png");
  ASSERT_TRUE(redFacePhoto(QSize(800, 600), {400, 300}, 12).save(face, "PNG"));

  // Generic over the task's type, because file calls yield a text and preview calls a byte array.
  // The task is moved on since it cannot be copied.
  const auto expectFailure = [](auto task, const QString& text) {
    try {
      runUntilDone(std::move(task));
      ADD_FAILURE() << "no failure, expected " << text.toStdString();
    } catch (const EngineCallException& e) {
      EXPECT_EQ(e.message(), text);
    }
  };
  expectFailure(EngineSingleModel::restoreFaceImage(noFace, folder.filePath("a.jpg"), false, false, 0.5f),
                QStringLiteral("未检测到人脸"));
  EXPECT_FALSE(QFile::exists(folder.filePath("a.jpg")));
  expectFailure(EngineSingleModel::restoreFaceImage(face, folder.filePath("a.webp"), false, false, 0.5f),
                QStringLiteral("不支持的输出格式 .webp：请使用 .png、.jpg 或 .jpeg"));
  // A refused format must leave no file behind, just as a photo without a face does above.
  EXPECT_FALSE(QFile::exists(folder.filePath("a.webp")));

  EXPECT_EQ(runUntilDone(EngineSingleModel::releaseFaceRestoration()), QStringLiteral("已释放人脸修复模型"));
  expectFailure(EngineSingleModel::restoreFacePreview(face, false, false, 0.5f, std::nullopt),
                QStringLiteral("人脸修复模型未加载"));
}

}  // namespace
}  // namespace test_support
