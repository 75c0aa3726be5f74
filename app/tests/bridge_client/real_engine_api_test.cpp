// The client methods against the real engine library, through the top-level forwarders of the started
// process-wide bridge.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "run_until_done.h"

namespace test_support {
namespace {

// The list is taken by value, so sorting leaves the caller's list alone. Comparing two sorted
// lists ignores order but still catches a missing, extra or repeated entry.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

class EngineApiOnRealEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The bridge is shared by the whole process, so another suite may already have started it. The
    // check keeps this suite from starting it again, and it lets the derived image fixture inherit
    // this function unchanged.
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }
};

TEST_F(EngineApiOnRealEngine, InitSystemStartsOnceAndSaysSo) {
  const QString first = runUntilDone(EngineApi::initSystem());
  // Either text is accepted because an earlier test in the same process may have started the
  // engine. Only the second call has a fixed answer.
  EXPECT_TRUE(first == "System initialized" || first == "System already initialized") << first.toStdString();
  EXPECT_EQ(runUntilDone(EngineApi::initSystem()), QStringLiteral("System already initialized"));
}

TEST_F(EngineApiOnRealEngine, AStartedEngineWithoutAGpuBackendReportsNoAdapter) {
  runUntilDone(EngineApi::initSystem());  // the start is where the engine looks for an adapter
  EXPECT_FALSE(runUntilDone(EngineApi::isGpuComputeAvailable()));
}

TEST_F(EngineApiOnRealEngine, ModelIdListsAreTheBasicAndDeferredSets) {
  const QStringList basic{"face_detection", "face_recognition", "face_quality", "landmark_106", "saliency",
                          "face_parsing",   "face_mesh",        "dinov2_scene", "eye_classifier"};
  const QStringList deferred{"ocr", "chinese_ner", "live_portrait", "portrait_generator", "skin_seg",
                             "flaw_detection", "flaw_inpainting", "rtmpose", "fbbr", "lama_inpaint"};
  EXPECT_EQ(sorted(runUntilDone(EngineApi::getBasicModelIds())), sorted(basic));
  EXPECT_EQ(sorted(runUntilDone(EngineApi::getDeferredModelIds())), sorted(deferred));
}

TEST_F(EngineApiOnRealEngine, MemoryReliefAndGpuReportsAnswerWithoutModels) {
  runUntilDone(EngineApi::trimMemory());
  EXPECT_TRUE(runUntilDone(EngineApi::drainOnnxGpuInferFailReports()).empty());
  EXPECT_FALSE(runUntilDone(EngineApi::embeddedModelExists("antelopev2/scrfd_10g_bnkps_fp16.onnx")))
      << "no bundle is open in this program";
}

class EngineImageToolsOnRealEngine : public EngineApiOnRealEngine {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a photo
    // that was never written.
    ASSERT_TRUE(folder.isValid());
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 160));
    ASSERT_TRUE(image.save(photo, "JPEG"));
  }

  QTemporaryDir folder;
  // Initialised from folder, so it must stay declared after it. The name holds non-ASCII
  // characters and a space, so each call also carries such a path through the bridge.
  const QString photo = folder.filePath(QStringLiteral("照片 640x480.jpg"));
};

TEST_F(EngineImageToolsOnRealEngine, SizeAndCoverThumbnailOfAJpeg) {
  EXPECT_EQ(runUntilDone(EngineImageTools::getImageDimensions(photo)), (bridge::ImageDimensions{640, 480}));

  QImage cover;
  ASSERT_TRUE(cover.loadFromData(runUntilDone(EngineImageTools::generateCenterCropThumbnail(photo)), "JPEG"));
  // The widest 16:9 area of 640 × 480 is 640 × 360. Scaling it by 400 / 640 = 0.625 gives 400 ×
  // 225.
  EXPECT_EQ(cover.size(), QSize(400, 225)) << "a 16:9 cover with a long side of 400";
}

TEST_F(EngineImageToolsOnRealEngine, RegionCropWritesTheJpegItDescribes) {
  // The test does not create the crops folder, so the call has to make it before it can write the
  // file.
  const QString output = folder.filePath(QStringLiteral("crops/region.jpg"));
  const bridge::GprCropRegionJpegResult crop =
      runUntilDone(EngineImageTools::cropImageRegionToJpeg(photo, 100, 80, 200, 150, output));
  const QImage written(output);
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.size(), QSize(static_cast<int>(crop.jpeg_width), static_cast<int>(crop.jpeg_height)));
  // The area may grow to whole JPEG blocks, but it always holds the selection.
  EXPECT_LE(crop.crop_x, 100);
  EXPECT_LE(crop.crop_y, 80);
  // The selection ends at 100 + 200 = 300 across and 80 + 150 = 230 down. A crop running from 96
  // to 304, for example, passes, while one ending at 296 does not.
  EXPECT_GE(crop.crop_x + crop.crop_width, 300);
  EXPECT_GE(crop.crop_y + crop.crop_height, 230);
}

TEST_F(EngineImageToolsOnRealEngine, RawPreviewOfAJpegFailsWithTheEngineText) {
  try {
    runUntilDone(EngineImageTools::decodeCameraRawPreviewJpeg(photo, 2048, 92));
    // Reached only when the call returns normally. An exception of another type is not caught
    // below and fails the test through gtest.
    ADD_FAILURE() << "a JPEG is not a camera RAW file";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("不是相机 RAW 文件"));
  }
}

}  // namespace
}  // namespace test_support
