// The best group photo's composition calls from the app against the real engine library: generated photos with a
// drawn face whose 106 points travel with it, so the direct replacement needs no model.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridge_client/engine_error_text.h"
#include "bridge_client/engine_group_photo_compose_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "bridge_client/stream_items.h"
#include "ogp_drawn_face.h"
#include "optimal_group_photo/service/ogp_fusion_compose_service.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "python_run.h"
#include "support/ogp_ready_pack_gate.h"

namespace test_support {
namespace {

using bridge::OgpFusionComposeStep;
using bridge::OgpReplaceOp;

// One EXIF field (orientation 1) as an APP1 segment, so that an export has something to carry over.
QByteArray exifApp1() {
  // A little-endian TIFF header whose directory starts at offset 8 and holds one entry: tag
  // 0x0112, type 3 (short), count 1, value 1. Four zero bytes then say that no further directory
  // follows. The array is 26 bytes long without the terminator that sizeof also counts.
  const char tiff[] = "II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0";
  // The length is given because the text contains zero bytes. Without it the array would end after
  // "Exif".
  QByteArray payload("Exif\0\0", 6);
  payload.append(tiff, sizeof(tiff) - 1);
  QByteArray segment("\xFF\xE1", 2);
  // The segment length counts its own two bytes but not the marker, and is stored high byte first.
  // Here it is 6 + 26 + 2 = 34, written as 00 22.
  const int length = int(payload.size()) + 2;
  segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
  return segment;
}

// Width and height from a packed RGBA buffer's header.
QSize packedSize(const QByteArray& packed) {
  // A buffer too short for the header gives 0 × 0, so a size check on an empty answer fails
  // cleanly instead of reading past its end.
  uint32_t header[2] = {0, 0};
  if (packed.size() >= 8) std::memcpy(header, packed.constData(), 8);
  return QSize(int(header[0]), int(header[1]));
}

QRgb packedPixel(const QByteArray& packed, int x, int y) {
  const int width = packedSize(packed).width();
  // Pixels follow the 8 header bytes row by row, four bytes each. In a buffer 400 wide, pixel
  // (200, 225) starts at 8 + (225 × 400 + 200) × 4 = 360808. Nothing checks the range, so x and y
  // must lie inside the size in the header. Alpha is not returned.
  const auto* p = reinterpret_cast<const uchar*>(packed.constData()) + 8 + (qsizetype(y) * width + x) * 4;
  return qRgb(p[0], p[1], p[2]);
}

class GroupPhotoComposeOnRealEngine : public RealEngineModelsTest {
 protected:
  static constexpr float kFaceX = 600, kFaceY = 500, kFaceRadius = 120;
  // The mouth lies half a radius below the face's centre, at (600, 560). The tests read this pixel
  // to tell whose mouth a result shows.
  static constexpr QPointF kMouth{kFaceX, kFaceY + kFaceRadius * 0.5};

  // A grey photo with a face, its mouth dark or not; JPEG with EXIF.
  QString writeFacePhoto(const QString& name, QSize size, bool darkMouth) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(90, 110, 130));
    ogpDrawFace(image, kFaceX, kFaceY, kFaceRadius, darkMouth);
    QByteArray jpeg;
    {
      // The inner scope ends the buffer before the byte array it writes to is changed directly.
      QBuffer buffer(&jpeg);
      EXPECT_TRUE(image.save(&buffer, "JPG", 95));
    }
    // Offset 2 is just behind the JPEG start marker FF D8, which makes the EXIF segment the first
    // one in the file.
    jpeg.insert(2, exifApp1());
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    return path;
  }

  // Target and donor use the same face record because writeFacePhoto draws the face at the same
  // place in each photo, so both photos must be large enough to hold it. Tests that want the smart
  // variant copy this op and set fusion_mode to 0, after loading the live_portrait model.
  OgpReplaceOp directReplace(const QString& donorPath) const {
    OgpReplaceOp op;
    op.donor_image_path = donorPath.toStdString();
    op.target_face = ogpDrawnFaceRecord(kFaceX, kFaceY, kFaceRadius);
    op.donor_face = ogpDrawnFaceRecord(kFaceX, kFaceY, kFaceRadius);
    op.fusion_mode = 1;
    op.expression_weight = 1;
    op.face_sharpen_amount = 0.2f;
    op.crop_scale = 2.3f;
    return op;
  }

  // A green patch over 200 × 150 pixels at (1500, 1000) of the base.
  OgpFusionComposeStep greenPatch() {
    QImage patch(200, 150, QImage::Format_RGB888);
    patch.fill(QColor(20, 220, 40));
    const QString path = folder.filePath("patch.png");
    EXPECT_TRUE(patch.save(path, "PNG"));
    OgpFusionComposeStep step;
    // A step of kind 1 uses the patch path and crop context, while the steps of kind 0 built in
    // the tests carry replacement ops and leave both empty.
    step.kind = 1;
    step.patch_path = path.toStdString();
    // The crop and the selection are the same rectangle, so the patch has no margin around the
    // selected area. Its 200 × 150 pixels map one to one onto the photo.
    step.crop_context = {1500, 1000, 200, 150, 1500, 1000, 200, 150, 1, 200, 150, 0, 0};
    return step;
  }
};

TEST_F(GroupPhotoComposeOnRealEngine, TimelinePreviewExportAndRegionOfADirectReplacementAndAPatch) {
  const QString base = writeFacePhoto("base.jpg", QSize(2400, 1600), false);
  const QString donor = writeFacePhoto("donor.jpg", QSize(2400, 1600), true);
  const std::vector<OgpFusionComposeStep> steps{{0, {directReplace(donor)}, "", {}}, greenPatch()};

  EXPECT_EQ(runUntilDone(EngineApi::optimalGroupPhotoWarmPreviewBase(base)), QStringLiteral("ok"));
  std::vector<bridge::ClusterProgress> progress;
  // The callback writes to a local vector by reference. That holds because runUntilDone returns
  // only when the call is finished.
  const QByteArray preview = runUntilDone(EngineApi::composeFusionTimelinePreview(
      base, steps, [&](const bridge::ClusterProgress& item) { progress.push_back(item); }));
  ASSERT_EQ(packedSize(preview), QSize(2400, 1600));
  EXPECT_FALSE(progress.empty());
  // The base was drawn without the dark mouth, so a dark pixel here can only come from the donor.
  EXPECT_LT(qGray(packedPixel(preview, int(kMouth.x()), int(kMouth.y()))), 100) << "the donor's mouth came over";
  // The background (90, 110, 130) has a grey value of 106, which leaves room for JPEG loss above
  // the limit of 90.
  EXPECT_GT(qGray(packedPixel(preview, 100, 100)), 90) << "far from the face the photo stays";
  // This is the middle of the patch: 1500 + 100 across and 1000 + 75 down.
  const QRgb patched = packedPixel(preview, 1600, 1075);
  EXPECT_GT(qGreen(patched), 150);
  EXPECT_LT(qRed(patched), 100);

  const QString exported = folder.filePath("成片.jpg");
  runUntilDone(readToEnd(EngineApi::optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(
      base, steps, exported, 2000, 95)));
  // The export is decoded by the djpeg program, independently of Qt and the engine, so the tool
  // must be on the path. A failed start also makes the wait return false.
  QProcess djpeg;
  djpeg.start("djpeg", {"-ppm", exported});
  ASSERT_TRUE(djpeg.waitForFinished(60000));
  const QImage decoded = QImage::fromData(djpeg.readAllStandardOutput(), "PPM");
  // The long side goes from 2400 to 2000, so the height becomes 1600 × 2000 / 2400 = 1333.3, cut
  // to 1333.
  EXPECT_EQ(decoded.size(), QSize(2000, 1333));
  QFile written(exported);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.read(4096).contains(QByteArray("Exif\0\0", 6)));

  const bridge::OgpCloneStampStroke blur{{300, 250, 320, 250}, 10, 0, 0, 1, 1, 2, 1};
  const auto region = runUntilDone(EngineApi::optimalGroupPhotoPrepareInpaintFusionRoi(
      base, base, 2400, 1600, 1200, 800, OgpRectF{400.5, 300, 400, 400}, {directReplace(donor)}, {blur}));
  // The requested left edge of 400.5 lands on whole pixel 400, and the width stays 400.
  EXPECT_EQ(region.origin_x, 400u);
  EXPECT_EQ(region.origin_y, 300u);
  EXPECT_EQ(region.width, 400u);
  EXPECT_EQ(region.height, 400u);
  const QByteArray regionPacked(reinterpret_cast<const char*>(region.packed_rgba.data()),
                                qsizetype(region.packed_rgba.size()));
  // The region starts at (400, 300) of the photo, so the mouth at (600, 560) is found at (200,
  // 260) inside it.
  EXPECT_LT(qGray(packedPixel(regionPacked, int(kMouth.x()) - 400, int(kMouth.y()) - 300)), 100)
      << "the face landed at its place in the region";

  const QByteArray crop =
      runUntilDone(EngineApi::optimalGroupPhotoExpressionEditSourceCropPreview(
          base, ogpDrawnFaceRecord(kFaceX, kFaceY, kFaceRadius), 2.3f));
  EXPECT_TRUE(crop.startsWith("\xFF\xD8"));
  runUntilDone(EngineApi::optimalGroupPhotoClearPreviewBaseCache());
  runUntilDone(EngineApi::clearOptimalGroupPhotoLayerCache());
  // This test ran no preview batch, so there is nothing to take and the call must fail instead of
  // returning an empty batch.
  EXPECT_EQ(engineErrorOf(EngineApi::takeOptimalGroupPhotoPreviewBatchResult()),
            QStringLiteral("no preview batch result available"));
}

TEST_F(GroupPhotoComposeOnRealEngine, TwoOverlappingPreviewsEachReturnTheirOwnPhoto) {
  // The two photos differ in size, so a result handed to the wrong caller shows up in the packed
  // header alone.
  const QString first = writeFacePhoto("一.jpg", QSize(1200, 900), false);
  const QString second = writeFacePhoto("二.jpg", QSize(1000, 800), false);
  const QString donor = writeFacePhoto("donor.jpg", QSize(1200, 900), true);
  const std::vector<OgpFusionComposeStep> steps{{0, {directReplace(donor)}, "", {}}};
  auto firstPreview = EngineApi::composeFusionTimelinePreview(first, steps);
  auto secondPreview = EngineApi::composeFusionTimelinePreview(second, steps);
  // The preview started last is waited for first, so an answer matched merely by order of arrival
  // could not go unnoticed.
  EXPECT_EQ(packedSize(runUntilDone(std::move(secondPreview))), QSize(1000, 800));
  EXPECT_EQ(packedSize(runUntilDone(std::move(firstPreview))), QSize(1200, 900));

  const QString saved = folder.filePath("fused.jpg");
  // The pixels are left unset because only the size is checked afterwards.
  ASSERT_TRUE(QImage(1200, 900, QImage::Format_RGB888).save(saved, "JPG"));
  EXPECT_EQ(packedSize(runUntilDone(EngineApi::optimalGroupPhotoLoadFusedPreviewJpegToPacked(saved, 1200, 900))),
            QSize(1200, 900));
}

TEST_F(GroupPhotoComposeOnRealEngine, SmartReplaceExpressionCropAndWarmUpOnTheReanimationPack) {
  // The smart replacement and the expression calls below need this model, unlike the direct
  // replacement in the tests above.
  loadContractModel("live_portrait", "VEXILO_APP_LIVE_PORTRAIT_MODELS_DIR", "live_portrait/stitching.onnx");
  const QString base = writeFacePhoto("base.jpg", QSize(1200, 900), false);
  const QString donor = writeFacePhoto("donor.jpg", QSize(1200, 900), true);
  const bridge::FaceDetection face = ogpDrawnFaceRecord(kFaceX, kFaceY, kFaceRadius);
  EXPECT_EQ(runUntilDone(EngineApi::optimalGroupPhotoWarmLpLandmarks(base, face, true)), QStringLiteral("ok"));
  EXPECT_EQ(runUntilDone(EngineApi::optimalGroupPhotoWarmLpLandmarks(donor, face, false)), QStringLiteral("ok"));

  bridge::OgpExpressionControls smile;
  smile.smile = 0.8f;
  smile.crop_factor = 2.3f;
  const QImage crop = QImage::fromData(
      runUntilDone(EngineApi::optimalGroupPhotoExpressionEditCropPreview(base, face, smile, 0.5f)), "JPG");
  ASSERT_FALSE(crop.isNull());
  EXPECT_LE(std::max(crop.width(), crop.height()), 640);

  OgpReplaceOp smart = directReplace(donor);
  smart.fusion_mode = 0;
  const QByteArray preview = runUntilDone(EngineApi::composeFusionTimelinePreview(base, {{0, {smart}, "", {}}}));
  EXPECT_EQ(packedSize(preview), QSize(1200, 900));
}


// psd-tools' reading of a file: one line per top-level layer, groups in brackets.
QString psdTopLevelLayers(const QString& path) {
  // The path is passed as an argument and not pasted into the script, so Chinese names and spaces
  // need no quoting. It needs a python3 that has psd_tools.
  return runPython3Snippet(QStringLiteral("import sys\n"
                                          "from psd_tools import PSDImage\n"
                                          "for l in PSDImage.open(sys.argv[1]): "
                                          "print(('[%s]' if l.is_group() else '%s') % l.name)\n"),
                           {path});
}

class GroupPhotoLayeredExportsOnRealEngine : public GroupPhotoComposeOnRealEngine {
 protected:
  void SetUp() override {
    // This override replaces the inherited SetUp, so it has to call it. It comes first because the
    // model loading and file writing below build on the inherited fixture.
    GroupPhotoComposeOnRealEngine::SetUp();
    loadContractModel("live_portrait", "VEXILO_APP_LIVE_PORTRAIT_MODELS_DIR", "live_portrait/stitching.onnx");
    base_ = writeFacePhoto("base.jpg", QSize(1200, 900), false);
    const QString donor = writeFacePhoto("donor.jpg", QSize(1200, 900), true);
    OgpReplaceOp smart = directReplace(donor);
    smart.fusion_mode = 0;
    // One direct and one smart replacement, in the same order as names_, so the direct one is 甲
    // and the smart one 乙. Adding an op here needs a name there too.
    ops_ = {directReplace(donor), smart};
    QImage patch(200, 150, QImage::Format_RGB888);
    patch.fill(QColor(20, 220, 40));
    patchPath_ = folder.filePath("patch.png");
    EXPECT_TRUE(patch.save(patchPath_, "PNG"));
    patchContext_ = {900, 650, 200, 150, 900, 650, 200, 150, 1, 200, 150, 0, 0};
    // The same edits as a timeline: both replacements in one step, then the patch over them.
    steps_ = {{0, ops_, "", {}}, {1, {}, patchPath_.toStdString(), patchContext_}};
    // The stroke layers below repeat this geometry. The first stroke runs from x = 100 to 140 at y
    // = 100 with a radius of 8, so its rectangle starts at (92, 92) and measures 40 + 16 = 56 by
    // 16. The second starts at (192, 72) in the same way. Changing a stroke means changing its
    // layer too.
    strokes_ = {{{100, 100, 140, 100}, 8, 600, 500, 1, 1, 0, 1}, {{200, 80, 240, 80}, 8, 0, 0, 1, 1, 1, 2}};
    // The layers the app draws of such strokes: opaque paint over each stroke's rectangle.
    strokeLayers_ = {{"仿制图章", 92, 92, 56, 16, std::vector<uint8_t>(56 * 16 * 4, 255)},
                     {"橡皮擦", 192, 72, 56, 16, std::vector<uint8_t>(56 * 16 * 4, 128)}};
  }

  // Hands back the running task without waiting, so a test can start several exports before it
  // waits for one.
  QCoro::Task<QString> psd(const QString& name) {
    return EngineApi::exportLayeredPsd(base_, ops_, names_, folder.filePath(name), 0, strokeLayers_, steps_);
  }
  QCoro::Task<QString> pack(const QString& name) {
    // The preview size equals the base size of 1200 × 900, so here the patch context means the
    // same in both.
    return EngineApi::exportMaterialPack(base_, ops_, names_, folder.filePath(name), 0, 1200, 900,
                                         {{patchPath_.toStdString(), patchContext_}});
  }

  QString base_;
  QString patchPath_;
  bridge::OgpAiInpaintCropContext patchContext_;
  std::vector<OgpReplaceOp> ops_;
  // Matched by position with ops_. The names turn up as PSD group names and as file name stems in
  // the material pack.
  std::vector<std::string> names_{"甲", "乙"};
  std::vector<OgpFusionComposeStep> steps_;
  std::vector<bridge::OgpCloneStampStroke> strokes_;
  std::vector<bridge::OgpPsdStrokeLayer> strokeLayers_;
};

TEST_F(GroupPhotoLayeredExportsOnRealEngine, PsdAndPackOfADirectAndASmartReplacementAPatchAndStrokes) {
  EXPECT_EQ(runUntilDone(psd("合影.psd")), QStringLiteral("ok"));
  // Layers are listed from the bottom up. Each replacement is a group under its person's name,
  // while the patch and the two strokes are plain layers.
  EXPECT_EQ(psdTopLevelLayers(folder.filePath("合影.psd")), QStringLiteral("底图\n[甲]\n[乙]\nAI重绘1\n仿制图章\n橡皮擦"));

  const QString packFolder = folder.filePath("素材");
  EXPECT_EQ(runUntilDone(pack("素材")), packFolder);
  QStringList files = QDir(packFolder).entryList(QDir::Files);
  files.sort();
  // A pack holds the base, the patch, and for each person a cut-out PNG plus the source face as a
  // JPEG. Strokes are not handed to the pack export, so no file stands for them.
  QStringList want{"AI重绘1.png", "乙.png", "乙_来源人脸.jpg", "底图.jpg", "甲.png", "甲_来源人脸.jpg"};
  want.sort();
  EXPECT_EQ(files, want);
  const QImage ai(QDir(packFolder).filePath("AI重绘1.png"));
  EXPECT_EQ(ai.size(), QSize(200, 150)) << "the patch's crop in the photo's own pixels";

  const QString packBase = QDir(packFolder).filePath("底图.jpg");
  for (const QString& name : {QStringLiteral("底图.jpg"), QStringLiteral("甲_来源人脸.jpg")}) {
    QFile jpeg(QDir(packFolder).filePath(name));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(jpeg.read(4096).contains(QByteArray("Exif\0\0", 6))) << name.toStdString() << " keeps its photo's EXIF";
  }
  // The stamping below reads and overwrites the same file, so the earlier pixels have to be loaded
  // before it runs.
  const QImage before(packBase);
  EXPECT_EQ(runUntilDone(EngineApi::optimalGroupPhotoCloneStampApply(packBase, base_, strokes_, packBase, 95, 1200,
                                                                     900)),
            packBase);
  const QImage after(packBase);
  ASSERT_EQ(after.size(), QSize(1200, 900));
  // The first stroke runs from (100, 100) to (140, 100), so this is its middle, on background that
  // was flat before.
  EXPECT_NE(after.pixel(120, 100), before.pixel(120, 100)) << "the clone stroke reached the pack's base";
}

TEST_F(GroupPhotoLayeredExportsOnRealEngine, APackGivenAPreviewOfHalfTheBaseSizePlacesThePatchInTheBasesPixels) {
  const QString packFolder = folder.filePath("半尺寸");
  // The preview size is half the base's, but the patch context stays in base pixels. If its
  // position of (900, 650) were doubled as preview pixels, it would land at (1800, 1300), outside
  // the 1200 × 900 photo. Without ops and names the patch is the only edit.
  EXPECT_EQ(runUntilDone(EngineApi::exportMaterialPack(base_, {}, {}, packFolder, 0, 600, 450,
                                                       {{patchPath_.toStdString(), patchContext_}})),
            packFolder);
  const QImage ai(QDir(packFolder).filePath("AI重绘1.png"));
  ASSERT_EQ(ai.size(), QSize(200, 150)) << "the patch's crop in the photo's own pixels";
  // The middle of the crop must be opaque and close to the patch colour (20, 220, 40), which shows
  // that the patch itself was placed there and not an empty area of the right size.
  const QColor centre = ai.pixelColor(100, 75);
  EXPECT_EQ(centre.alpha(), 255);
  EXPECT_GT(centre.green(), 200);
  EXPECT_LT(centre.red(), 40);
}

TEST_F(GroupPhotoLayeredExportsOnRealEngine, TwoExportsInFlightEachGetTheirOwnResult) {
  // Both exports are under way before either is waited for, and they are collected in reverse
  // order. One answers "ok" and the other its folder path, so swapped results would fail.
  auto first = psd("一.psd");
  auto second = pack("二");
  EXPECT_EQ(runUntilDone(std::move(second)), folder.filePath("二"));
  EXPECT_EQ(runUntilDone(std::move(first)), QStringLiteral("ok"));
  EXPECT_TRUE(QFile::exists(folder.filePath("一.psd")));
}

TEST_F(GroupPhotoLayeredExportsOnRealEngine, AiRepaintPreparationRegionPriorPatchUploadAndReference) {
  // The region from (800, 500) to (1200, 900) contains the whole patch, which covers (900, 650) to
  // (1100, 800).
  const auto region = runUntilDone(EngineApi::optimalGroupPhotoPrepareInpaintFusionRoi(
      base_, base_, 1200, 900, 1200, 900, OgpRectF{800, 500, 400, 400}, {ops_[0]}, {}));
  const QByteArray regionPacked(reinterpret_cast<const char*>(region.packed_rgba.data()),
                                qsizetype(region.packed_rgba.size()));
  ASSERT_EQ(packedSize(regionPacked), QSize(400, 400));
  // The patch context is moved from photo to region coordinates: 900 − 800 = 100 and 650 − 500 =
  // 150. Crop and selection move together, since they are the same rectangle.
  bridge::OgpAiInpaintCropContext relative = patchContext_;
  relative.crop_left = relative.selection_left = 100;
  relative.crop_top = relative.selection_top = 150;
  const QByteArray patched = runUntilDone(EngineApi::optimalGroupPhotoApplyPriorAiEditsOnPacked(
      regionPacked, {{patchPath_.toStdString(), relative}}, 400, 400));
  ASSERT_EQ(packedSize(patched), QSize(400, 400));
  // The patch's middle inside the region: 100 + 100 across and 150 + 75 down.
  EXPECT_GT(qGreen(packedPixel(patched, 200, 225)), 150) << "the earlier patch is back in the region";

  // The selection is centred in the region: (400 − 256) / 2 = 72 pixels remain on each side.
  const auto upload =
      runUntilDone(EngineApi::optimalGroupPhotoPrepareAiInpaintUpload(patched, 72, 72, 256, 256, 1024, false));
  // Only the leading signature bytes are compared, which tells JPEG from PNG without decoding
  // either.
  EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(upload.patch_jpeg.data()), 2) == QByteArray("\xFF\xD8", 2));
  EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(upload.mask_png.data()), 4) == QByteArray("\x89PNG", 4));

  QImage reference(1024, 1024, QImage::Format_RGB888);
  reference.fill(QColor(200, 100, 50));
  QByteArray referencePng;
  {
    QBuffer buffer(&referencePng);
    ASSERT_TRUE(reference.save(&buffer, "PNG"));
  }
  // This call goes through an API object made on the shared client, not through the static
  // forwarders used above.
  EngineGroupPhotoComposeApi api(engineClient());
  const QByteArray jpeg = runUntilDone(api.optimalGroupPhotoPrepareAiInpaintReference(referencePng, false, 1024));
  EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
}

// What python3-pil reads of an image file: its size.
QString pilImageSize(const QString& path) {
  // Pillow reads the file independently of Qt and the engine. The path travels as an argument, so
  // it needs no quoting.
  return runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image\nprint('%dx%d' % Image.open(sys.argv[1]).size)\n"), {path});
}

// The tool's edit services over the engine: a stored replacement and a stored patch of the project folder go
// through the timeline into a preview, a saved preview file, a full-size JPEG and a layered PSD.
class GroupPhotoEditServicesOnRealEngine : public GroupPhotoComposeOnRealEngine {
 protected:
  void SetUp() override {
    GroupPhotoComposeOnRealEngine::SetUp();
    loadContractModel("live_portrait", "VEXILO_APP_LIVE_PORTRAIT_MODELS_DIR", "live_portrait/stitching.onnx");
    base_ = writeFacePhoto("base.jpg", QSize(2400, 1600), false);
    donor_ = writeFacePhoto("donor.jpg", QSize(2400, 1600), true);
    // The patch must lie at exactly the relative path that timeline() stores, below the folder the
    // tests pass as the project folder.
    ASSERT_TRUE(QDir(folder.path()).mkpath(".ogp_preview/patches"));
    QImage patch(200, 150, QImage::Format_RGB888);
    patch.fill(QColor(20, 220, 40));
    ASSERT_TRUE(patch.save(folder.filePath(".ogp_preview/patches/ai_inpaint_1.png"), "PNG"));
  }

  std::vector<OgpFusionTimelineEntry> timeline() const {
    OgpReplacementPair pair;
    pair.targetFaceId = 1;
    pair.sourceFaceId = 2;
    // The sequence numbers put the replacement before the patch, although the edits are the first
    // argument of the merge below. The export test relies on this when it takes the ops from the
    // first step.
    pair.blendSeq = 1;
    OgpAiInpaintEdit edit;
    edit.id = 1;
    edit.blendSeq = 2;
    // The same place as in greenPatch, so the patch's middle is again at (1600, 1075) of the base.
    edit.cropLeft = edit.selectionLeft = 1500;
    edit.cropTop = edit.selectionTop = 1000;
    edit.cropWidth = edit.selectionWidth = 200;
    edit.cropHeight = edit.selectionHeight = 150;
    edit.uploadPatchWidth = 200;
    edit.uploadPatchHeight = 150;
    edit.patchRelPath = ".ogp_preview/patches/ai_inpaint_1.png";
    return ogpMergeFusionTimeline({edit}, {pair});
  }

  // The stored pair as the controller would turn it into the engine's op.
  OgpBuildReplaceOps opsOfPairs() const {
    // Each pair yields a copy of the same op, whatever its face ids are. The op is captured by
    // value and lives in the lambda object, not in the coroutine. The body reads it without
    // suspending first, and a co_await placed before that read would require the lambda to outlive
    // the wait.
    return [op = directReplace(donor_)](std::vector<OgpReplacementPair> pairs)
               -> QCoro::Task<std::vector<OgpReplaceOp>> { co_return std::vector<OgpReplaceOp>(pairs.size(), op); };
  }

  QString base_;
  QString donor_;
  OgpReadyPackGate packs_;
  // The service is built with packs_ and the compose service with service_, so these three members
  // must keep their declaration order.
  OptimalGroupPhotoService service_{engineClient(), packs_};
  OgpFusionComposeService compose_{service_};
  std::vector<double> progress_;
  // Captures the fixture and appends to progress_, so no call holding this callback may outlive
  // the test.
  OgpProgressCallback onProgress_ = [this](double fraction, const QString&) { progress_.push_back(fraction); };
};

TEST_F(GroupPhotoEditServicesOnRealEngine, PreviewSavedPreviewJpegExportAndLayeredPsd) {
  const std::optional<QByteArray> preview =
      runUntilDone(compose_.composePreviewPacked(base_, opsOfPairs(), onProgress_, folder.path(), timeline()));
  // The optional is checked with a fatal assertion because every line below dereferences it.
  ASSERT_TRUE(preview);
  ASSERT_EQ(packedSize(*preview), QSize(2400, 1600));
  EXPECT_GT(qGreen(packedPixel(*preview, 1600, 1075)), 150) << "the stored patch is composed";
  EXPECT_LT(qGray(packedPixel(*preview, int(kMouth.x()), int(kMouth.y()))), 100) << "the stored replacement too";
  ASSERT_FALSE(progress_.empty());
  EXPECT_DOUBLE_EQ(progress_.front(), 0.02);

  const QString saved = folder.filePath("预览.jpg");
  EXPECT_EQ(runUntilDone(service_.savePreviewRgbaAsJpeg(saved, *preview)), saved);
  // The size is read by Pillow, so the saved file is shown to be readable outside the code that
  // wrote it.
  EXPECT_EQ(pilImageSize(saved), QStringLiteral("2400x1600"));

  const QString exported = folder.filePath("导出/成片.jpg");
  runUntilDone(compose_.composeExportToFile(base_, opsOfPairs(), 0, onProgress_, exported, folder.path(), 150,
                                            timeline()));
  // An image that cannot be loaded has size 0 × 0, so this also catches a missing file. The test
  // does not create the 导出 folder itself.
  EXPECT_EQ(QImage(exported).size(), QSize(2400, 1600));

  auto steps = runUntilDone(compose_.buildComposeSteps(opsOfPairs(), folder.path(), timeline()));
  // One step for the stored pair and one for the patch. The check is fatal because steps[0] is
  // used next.
  ASSERT_EQ(steps.size(), 2u);
  const QString psdPath = folder.filePath("合影.psd");
  // The first step holds the single replacement, which matches the single name. The empty last
  // argument adds no stroke layers, so the PSD ends with the patch.
  EXPECT_EQ(runUntilDone(service_.replaceFacesExportBatchPsdWithProgress(base_, steps, {"小明"}, 0, onProgress_,
                                                                         steps[0].ops, psdPath, {})),
            QStringLiteral("ok"));
  EXPECT_EQ(psdTopLevelLayers(psdPath), QStringLiteral("底图\n[小明]\nAI重绘1"));
}

TEST_F(GroupPhotoEditServicesOnRealEngine, ComposingOverAMissingBaseRaises) {
  const QString exported = folder.filePath("缺底图.jpg");
  // Any error will do here, as its text is not fixed. The check after it makes sure that the
  // failed export leaves no file at the target path.
  EXPECT_NE(engineErrorOf(compose_.composeExportToFile(folder.filePath("不存在.jpg"), opsOfPairs(), 0, onProgress_,
                                                       exported, folder.path(), 95, timeline())),
            QStringLiteral("(no error)"));
  EXPECT_FALSE(QFile::exists(exported));
}

}  // namespace
}  // namespace test_support
