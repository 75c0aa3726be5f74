// The portrait matting calls from the app against the real engine library with the generated contract model:
// warm-up, the preview and its recomposition, the file export, the print sheet, the RGBA tile, the release,
// and a memory refusal whose text reaches the app unchanged.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "python_run.h"

namespace test_support {
namespace {

// Drives the app's portrait matting calls through the real engine and checks what comes back by
// bytes, by Pillow or by error text. Each test first loads the contract model, because the calls
// fail once no model is loaded, and the teardown releases it again. Photos go in as paths inside
// the fixture's folder. A preview comes back as an 8-byte header of width and height followed by
// RGBA, and the recomposition takes those pixels without the header.
constexpr const char* kMattingModelsKey = "VEXILO_APP_SINGLE_MODEL_MODELS_DIR";
constexpr const char* kMattingModel = "birefnet_portrait/birefnet_portrait_fp16.onnx";

// What python3-pil reads of a file: "{format} {mode} {width}x{height} {dpi}".
QString pilSummary(const QString& path) {
  // The path travels as an argument, so Chinese file names need no quoting in the script. The
  // load() call forces a full decode, since open() alone reads little more than the header.
  return runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                                          "d = im.info.get('dpi')\nprint('%s %s %dx%d %s' % (im.format, im.mode, "
                                          "im.size[0], im.size[1], tuple(round(v) for v in d) if d else None))\n"),
                           {path});
}

// The uchar casts stop a byte such as 0xA0 from being sign-extended where char is signed, and the
// top byte is widened before its shift so that it cannot reach an int's sign bit. A0 00 00 00
// gives 160. The caller must make sure that four bytes exist from `at` on.
uint32_t le32(const QByteArray& bytes, int at) {
  return uchar(bytes[at]) | uchar(bytes[at + 1]) << 8 | uchar(bytes[at + 2]) << 16 | uint32_t(uchar(bytes[at + 3])) << 24;
}

class MattingOnRealEngine : public RealEngineModelsTest {
 protected:
  // Also runs after the test that has already released the model, so a repeated release has to
  // succeed.
  void TearDown() override {
    runUntilDone(EngineSingleModel::releasePortraitMatting());
    RealEngineModelsTest::TearDown();
  }
  // A white "person" on a black field.
  QString personPhoto(const QString& name) {
    // The rectangle covers x 50 to 109 and y 20 to 109, so the tests probe (80, 60) for the person
    // and (5, 5) for the field.
    return writeBlackPhoto(name, QSize(160, 120), {{QRect(50, 20, 60, 90), QColor(250, 250, 250)}});
  }
};

TEST_F(MattingOnRealEngine, WarmUpPreviewAndRecompositionCarryTheCutOut) {
  loadContractModel("portrait_matting", kMattingModelsKey, kMattingModel);
  runUntilDone(EngineSingleModel::warmupPortraitMatting());
  const QByteArray preview = runUntilDone(EngineSingleModel::portraitMattingPreview(personPhoto("人像.png"), 0.0f));
  // Stops the test here on a wrong size, because the reads below index straight into the buffer.
  ASSERT_EQ(preview.size(), 8 + 160 * 120 * 4);
  EXPECT_EQ(le32(preview, 0), 160u);
  EXPECT_EQ(le32(preview, 4), 120u);
  const QByteArray pixels = preview.mid(8);
  // Pixel (80, 60) starts at (60 * 160 + 80) * 4 = 38720, and its alpha is the byte 3 further on.
  EXPECT_GE(uchar(pixels[(60 * 160 + 80) * 4 + 3]), 250) << "the person is opaque";
  EXPECT_LE(uchar(pixels[(5 * 160 + 5) * 4 + 3]), 5) << "the field is transparent";

  bridge::MattingBackground red;
  red.r = 255, red.g = 0, red.b = 0;
  const QByteArray composed =
      runUntilDone(EngineSingleModel::portraitMattingCompositePreviewFromRgba(pixels, 160, 120, red, {}));
  ASSERT_EQ(composed.size(), preview.size());
  EXPECT_EQ(uchar(composed[8 + (5 * 160 + 5) * 4]), 255) << "red where the field was";
  EXPECT_EQ(uchar(composed[8 + (5 * 160 + 5) * 4 + 3]), 255);
  // Green is the telling channel: the backing has 0 there and the person about 250, while red
  // would be high for both.
  EXPECT_GE(uchar(composed[8 + (60 * 160 + 80) * 4 + 1]), 240) << "the white person stays";
}

TEST_F(MattingOnRealEngine, ExportsSheetsAndTilesAreWrittenAsPillowReadsThem) {
  loadContractModel("portrait_matting", kMattingModelsKey, kMattingModel);
  const QString photo = personPhoto("证件.png");
  EXPECT_EQ(runUntilDone(EngineSingleModel::portraitMattingImage(photo, folder.filePath("抠图.png"), {}, {}, {}, {})),
            QStringLiteral("Portrait matting completed"));
  EXPECT_EQ(pilSummary(folder.filePath("抠图.png")), QStringLiteral("PNG RGBA 160x120 None"));
  const MattingSheetLayout sheet{1795, 1205, 413, 579, false, {55, 504}, {23, 23}, true};
  EXPECT_EQ(runUntilDone(EngineSingleModel::portraitMattingLayoutExport(photo, folder.filePath("证件_拼版.jpg"), {}, {},
                                                                       {}, {}, sheet)),
            QStringLiteral("Id photo layout export completed"));
  EXPECT_EQ(pilSummary(folder.filePath("证件_拼版.jpg")), QStringLiteral("JPEG RGB 1795x1205 (300, 300)"));
  const QByteArray rgba(40 * 30 * 4, char(200));
  const QByteArray tile =
      runUntilDone(EngineSingleModel::portraitMattingRenderIdPhotoTileJpegFromRgba(rgba, 40, 30, {}, {}, {}, 33, 48));
  ASSERT_GE(tile.size(), 4);
  EXPECT_EQ(uchar(tile[0]), 0xFF);
  EXPECT_EQ(uchar(tile[1]), 0xD8);
  try {
    // 11 bytes stand against the 4800 that 40 × 30 RGBA pixels need.
    runUntilDone(EngineSingleModel::portraitMattingRenderIdPhotoTileJpegFromRgba(rgba.left(11), 40, 30, {}, {}, {},
                                                                                 33, 48));
    ADD_FAILURE() << "a short buffer did not fail";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("预览 RGBA 字节长度不匹配"));
  }
}

TEST_F(MattingOnRealEngine, AMemoryRefusalAndTheReleaseReachTheAppAsTheEngineWroteThem) {
  loadContractModel("portrait_matting", kMattingModelsKey, kMattingModel);
  // The header of a 60000 × 60000 PNG: its size is read, then refused before any decoding.
  const QString huge = folder.filePath("巨幅.png");
  // Writes just the signature and the IHDR chunk, 33 bytes with no image data, so a decoder could
  // not succeed on it. The checksum covers the chunk's type and data, as PNG requires.
  runPython3Snippet(QStringLiteral("import struct, sys, zlib\n"
                                   "ihdr = struct.pack('>IIBBBBB', 60000, 60000, 8, 2, 0, 0, 0)\n"
                                   "chunk = b'IHDR' + ihdr\n"
                                   "data = b'\\x89PNG\\r\\n\\x1a\\n' + struct.pack('>I', 13) + chunk + "
                                   "struct.pack('>I', zlib.crc32(chunk))\n"
                                   "open(sys.argv[1], 'wb').write(data)\nprint('ok')\n"),
                    {huge});
  try {
    runUntilDone(EngineSingleModel::portraitMattingImage(huge, folder.filePath("巨幅_抠图.png"), {}, {}, {}, {}));
    ADD_FAILURE() << "a 60000 × 60000 photo was matted";
  } catch (const EngineCallException& e) {
    // The peak is 56 bytes for each of the 3,600,000,000 pixels. The comparison ends before the
    // budget's value, which is left open.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("PORTRAIT_MATTING_INSUFFICIENT_MEMORY: size=60000x60000 peak_bytes="
                                                      "201600000000 budget_bytes=")))
        << e.message().toStdString();
  }
  EXPECT_EQ(runUntilDone(EngineSingleModel::releasePortraitMatting()), QStringLiteral("已释放人像抠图模型"));
  try {
    // The release must last: a later preview fails instead of loading the model again.
    runUntilDone(EngineSingleModel::portraitMattingPreview(personPhoto("另一张.png"), 0.5f));
    ADD_FAILURE() << "a released model still ran";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("人像抠图模型未加载"));
  }
}

}  // namespace
}  // namespace test_support
