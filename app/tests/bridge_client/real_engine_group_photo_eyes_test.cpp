// The best group photo's closed-eye batch and 106-point enrichment against the real engine library, with
// generated contract models loaded through the client: the face mesh finds eyes where a face is red, the eye
// classifier calls an eye with green open and one without closed, and the landmark model answers a fixed
// pattern on the face's crop.
#include <QColor>
#include <QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bridge_client/engine_error_text.h"
#include "bridge_client/engine_group_photo_import_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "bridge_client/stream_items.h"

namespace test_support {
namespace {

// Runs both engine calls on painted photos whose colours decide what the models answer. The eye
// batch takes two steps: its stream reports progress, and the engine holds the outputs until a
// separate take call removes them. The fixture therefore empties that store before each test.
// Enrichment has no second step and returns the completed face result directly.
bridge::FaceBox faceBoxOf(const QRect& r) {
  return {float(r.x()), float(r.y()), float(r.width()), float(r.height())};
}

// A face as the app stores it: box and score, without points.
bridge::FaceDetection storedFaceAt(const QRect& box) {
  bridge::FaceDetection face;
  face.box = faceBoxOf(box);
  face.score = 0.9f;
  return face;
}

class GroupPhotoEyesOnRealEngine : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    // An output an earlier run left behind would be taken in place of this test's.
    (void)engineErrorOf(EngineApi::takeOgpEyeStateBatchResult());
  }

  QString writePhoto(const QString& name, const std::vector<std::pair<QRect, QColor>>& patches) {
    return writeBlackPhoto(name, QSize(320, 240), patches);
  }

  // The boxes do not overlap: yellowFace spans x 40 to 103 and blackBox starts at x 220, so in a
  // photo with only the yellow patch, blackBox covers black pixels alone.
  const QRect redFace{140, 100, 48, 48};
  const QRect yellowFace{40, 60, 64, 64};
  const QRect blackBox{220, 120, 40, 40};
};

TEST_F(GroupPhotoEyesOnRealEngine, EyeBatchStreamsThenItsOutputsAreTakenOnceInInputOrder) {
  loadContractModel("eye_classifier", "VEXILO_APP_EYE_MODELS_DIR", "eye_classifier.onnx");
  loadContractModel("face_mesh", "VEXILO_APP_EYE_MODELS_DIR", "face_mesh.onnx");
  const QString closed = writePhoto(QStringLiteral("闭眼.png"), {{redFace, QColor(255, 0, 0)}});
  const QString open = writePhoto(QStringLiteral("睁眼.png"), {{yellowFace, QColor(255, 255, 0)}});
  // The second photo pairs a painted face with an unpainted box, so one output must hold a judged
  // and an unjudged face side by side.
  const std::vector<bridge::OgpEyeBatchInput> inputs{
      {closed.toStdString(), {faceBoxOf(redFace)}},
      {open.toStdString(), {faceBoxOf(yellowFace), faceBoxOf(blackBox)}}};

  // The stream has to be read to its end before the take below, as the outputs belong to the
  // finished batch.
  const auto items = runUntilDone(readToEnd(EngineApi::detectOgpEyeStateBatchWithProgress(inputs)));
  ASSERT_FALSE(items.empty());
  for (const auto& item : items) {
    EXPECT_EQ(item.stage, "ogp_eye_batch");
    EXPECT_EQ(item.total, 2u);
  }
  // Progress counts photos, not faces: three boxes are sent, yet the highest count is 2.
  EXPECT_EQ(std::ranges::max(items, {}, &bridge::ClusterProgress::current).current, 2u);

  const std::vector<bridge::OgpEyeBatchOutput> outputs = runUntilDone(EngineApi::takeOgpEyeStateBatchResult());
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].image_path, closed.toStdString());
  EXPECT_FALSE(outputs[0].error);
  EXPECT_TRUE(outputs[0].eye_state.has_closed_eyes);
  EXPECT_EQ(outputs[0].closed_per_face, std::vector<bool>{true}) << "the red face has no green: closed";
  ASSERT_EQ(outputs[0].min_open_per_face.size(), 1u);
  EXPECT_TRUE(outputs[0].min_open_per_face[0].has_value());

  EXPECT_EQ(outputs[1].image_path, open.toStdString());
  EXPECT_FALSE(outputs[1].error);
  EXPECT_FALSE(outputs[1].eye_state.has_closed_eyes);
  // The black box still counts as a face, although no eyes are found in it.
  EXPECT_EQ(outputs[1].eye_state.face_count, 2);
  EXPECT_EQ(outputs[1].eye_state.image_width, 320u);
  EXPECT_EQ(outputs[1].eye_state.image_height, 240u);
  // A face that cannot be judged is reported as not closed; only its empty min_open_per_face entry
  // tells it from an open one. The outer parentheses keep the macro from splitting its argument at
  // the comma inside the braces.
  EXPECT_EQ(outputs[1].closed_per_face, (std::vector<bool>{false, false}));
  ASSERT_EQ(outputs[1].min_open_per_face.size(), 2u);
  ASSERT_TRUE(outputs[1].min_open_per_face[0].has_value());
  EXPECT_GT(*outputs[1].min_open_per_face[0], 0.9f) << "the yellow face has green: open";
  EXPECT_FALSE(outputs[1].min_open_per_face[1].has_value()) << "a black box cannot be judged";

  EXPECT_EQ(engineErrorOf(EngineApi::takeOgpEyeStateBatchResult()), QStringLiteral("无 OGP 闭眼批量检测结果"));
}

TEST_F(GroupPhotoEyesOnRealEngine, EnrichmentPutsThe106PointsOnEveryFaceAndLeavesTheRestAsItWas) {
  loadContractModel("landmark_106", "VEXILO_APP_FACE_ANALYSIS_MODELS_DIR", "landmark_106.onnx");
  bridge::ImageFaceResult given;
  // The photo is wholly black, so differing points can only come from the two boxes, which differ
  // in place and size.
  given.image_path = writePhoto(QStringLiteral("合影.png"), {}).toStdString();
  given.faces = {storedFaceAt({30, 40, 80, 96}), storedFaceAt({180, 60, 96, 110})};
  // One short vector per face, enough to show that the embeddings come back unchanged.
  given.embeddings = {{0.5f, -0.5f}, {0.25f, 0.75f}};
  given.width = 320;
  given.height = 240;

  const bridge::ImageFaceResult enriched = runUntilDone(EngineApi::ogpEnrichImageFaceResultWithLandmarks106(given));
  ASSERT_EQ(enriched.faces.size(), 2u);
  for (size_t i = 0; i < enriched.faces.size(); ++i) {
    SCOPED_TRACE(i);
    const bridge::FaceDetection& face = enriched.faces[i];
    EXPECT_EQ(face.box, given.faces[i].box);
    EXPECT_EQ(face.score, given.faces[i].score);
    // Both levels are optional and are asserted before the size is read through them.
    ASSERT_TRUE(face.landmarks);
    ASSERT_TRUE(face.landmarks->points);
    EXPECT_EQ(face.landmarks->points->size(), 106u);
  }
  EXPECT_NE(enriched.faces[0].landmarks->points, enriched.faces[1].landmarks->points)
      << "each face's points come from its own crop";
  EXPECT_EQ(enriched.image_path, given.image_path);
  EXPECT_EQ(enriched.embeddings, given.embeddings);
  EXPECT_EQ(enriched.width, given.width);
  EXPECT_EQ(enriched.height, given.height);

  // The same input that just succeeded must now fail with an error, not come back without points.
  runUntilDone(EngineApi::clearBasicModels());
  EXPECT_EQ(engineErrorOf(EngineApi::ogpEnrichImageFaceResultWithLandmarks106(given)),
            QStringLiteral("106关键点模型未加载"));
}

}  // namespace
}  // namespace test_support
