// The eye-state and smart pick methods against the real engine library, with generated contract models
// loaded through the client: the detector finds faces where red is bright, the eye classifier calls an eye
// without green closed.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "bridge_client/engine_error_text.h"
#include "bridge_client/engine_eye_smart_pick_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "bridge_client/stream_items.h"
#include "run_until_done.h"
#include "vexilo_test_paths.h"

namespace test_support {
namespace {

class EyeSmartPickOnRealEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Starts the process-wide bridge only if no other suite has done so yet.
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Loaded models belong to the engine and not to the fixture, so whatever an earlier suite left
    // is dropped before the three contract models go in.
    runUntilDone(EngineApi::clearBasicModels());
    const QDir detector(QString::fromStdString(vexilo::test_path("VEXILO_APP_DETECTOR_MODELS_DIR")));
    const QDir eyes(QString::fromStdString(vexilo::test_path("VEXILO_APP_EYE_MODELS_DIR")));
    runUntilDone(EngineApi::loadModel("face_detection", detector.filePath("face_detection.onnx"), "face_detection.onnx"));
    runUntilDone(EngineApi::loadModel("eye_classifier", eyes.filePath("eye_classifier.onnx"), "eye_classifier.onnx"));
    runUntilDone(EngineApi::loadModel("face_mesh", eyes.filePath("face_mesh.onnx"), "face_mesh.onnx"));

    QImage image(320, 240, QImage::Format_RGB888);
    image.fill(Qt::black);
    // The painter is a temporary that ends with this statement, so painting on the image is
    // finished before it is saved.
    QPainter(&image).fillRect(faceBox, QColor(255, 0, 0));
    // PNG is lossless, so the face box keeps red at exactly 255 and green at 0, the values the
    // contract models react to.
    ASSERT_TRUE(image.save(photo, "PNG"));
  }

  // Leaves no contract model loaded for the tests that follow in this process.
  void TearDown() override { runUntilDone(EngineApi::clearBasicModels()); }

  QTemporaryDir folder;
  const QRect faceBox{140, 100, 48, 48};
  const QString photo = folder.filePath(QStringLiteral("闭眼 320x240.png"));
};

TEST_F(EyeSmartPickOnRealEngine, DetectEyeStateFindsTheClosedFace) {
  const bridge::EyeStateResult state = runUntilDone(EngineApi::detectEyeState(photo, 0.9f));
  EXPECT_TRUE(state.has_closed_eyes);
  EXPECT_GT(state.face_count, 0);
  EXPECT_FALSE(state.closed_regions.empty());
  EXPECT_EQ(state.image_width, 320u);
  EXPECT_EQ(state.image_height, 240u);
}

TEST_F(EyeSmartPickOnRealEngine, FaceBoxCheckStreamsThenItsResultIsTakenOnce) {
  // The first box is the red face. The second spans 10 to 50 in both directions, wholly on black,
  // since the red starts at x = 140.
  const std::vector<bridge::FaceBox> boxes{{140, 100, 48, 48}, {10, 10, 40, 40}};
  // The stream carries progress only. It is read to its end first, because the result is then
  // fetched by a separate call.
  const auto items = runUntilDone(readToEnd(EngineApi::detectEyeStateAndMinOpenForFaceBboxesWithProgress(photo, boxes)));
  ASSERT_FALSE(items.empty());
  for (const auto& item : items) EXPECT_EQ(item.stage, "eye_detection");
  EXPECT_EQ(items.back().current, items.back().total);

  const bridge::EyeStateWithFaceMinOpenResult taken = runUntilDone(EngineApi::takeEyeStateDetectionResultForFaceBoxes());
  // Both given boxes count as faces, even the black one in which nothing can be judged.
  EXPECT_EQ(taken.eye_state.face_count, 2);
  ASSERT_EQ(taken.closed_per_face.size(), 2u);
  EXPECT_TRUE(taken.closed_per_face[0]) << "the red face has no green: closed";
  EXPECT_FALSE(taken.closed_per_face[1]) << "a black box cannot be judged";
  ASSERT_EQ(taken.min_open_per_face.size(), 2u);
  EXPECT_TRUE(taken.min_open_per_face[0].has_value());
  // The closed flag alone cannot tell an open eye from one that could not be judged, as both give
  // false. The missing minimum value marks the second case.
  EXPECT_FALSE(taken.min_open_per_face[1].has_value());
  // The first take emptied the stored result, so a second one fails instead of returning the same
  // data again.
  EXPECT_EQ(engineErrorOf(EngineApi::takeEyeStateDetectionResultForFaceBoxes()), QStringLiteral("无闭眼检测结果"));
}

TEST_F(EyeSmartPickOnRealEngine, SmartPickAnalysisAnswersItsVerdicts) {
  bridge::SpSmartPickAnalysisParams params;
  params.closed_eye_enabled = true;
  params.closed_eye_group_people_threshold = 10;  // the group skip is off
  params.closed_eye_open_threshold = 0.9f;
  params.blur_enabled = true;
  params.blur_sensitivity = 1;
  params.underexposure_enabled = true;
  params.underexposure_sensitivity = 1;
  params.duplicate_enabled = true;
  const bridge::SpSmartPickAnalysisOutput verdicts = runUntilDone(EngineApi::spAnalyzeImageForSmartPick(photo, params));
  EXPECT_TRUE(verdicts.closed_eye);
  // The red box covers 48 × 48 = 2304 of 76800 pixels, about 3 %, so it hardly lightens the photo.
  EXPECT_TRUE(verdicts.underexposed) << "most of the photo is flat black";
  EXPECT_FALSE(verdicts.overexposed) << "the check is off";
  EXPECT_NE(verdicts.phash, 0u);
  // Together with the line above this rules out a hash with all bits clear or all bits set,
  // without fixing its exact value.
  EXPECT_NE(verdicts.phash, ~uint64_t{0});

  const bridge::SpSmartPickAnalysisOutput off = runUntilDone(EngineApi::spAnalyzeImageForSmartPick(photo, {}));
  // With default parameters no field may differ from a default output, although the same photo
  // gave several verdicts above.
  EXPECT_EQ(off, bridge::SpSmartPickAnalysisOutput{});

  runUntilDone(EngineApi::clearBasicModels());
  // The closed-eye check is still on in params, so once the models are gone the call must report
  // the missing detector and not a plain "not closed".
  EXPECT_EQ(engineErrorOf(EngineApi::spAnalyzeImageForSmartPick(photo, params)), QStringLiteral("人脸检测模型未加载"));
  // Only the fact of an error is checked, not its text. Default parameters are used so that the
  // missing file is the cause and not the missing models.
  EXPECT_NE(engineErrorOf(EngineApi::spAnalyzeImageForSmartPick(folder.filePath("missing.jpg"), {})),
            QStringLiteral("(no error)"));
}

}  // namespace
}  // namespace test_support
