// The edit timeline of a photo and its compose steps: order and ties, runs of faces split by patches, missing
// patches, and the pair builders and face conversion the steps rely on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "optimal_group_photo/service/ogp_edit_state_error.h"
#include "optimal_group_photo/service/ogp_face_detection.h"
#include "optimal_group_photo/service/ogp_fusion_compose_service.h"
#include "optimal_group_photo/service/ogp_fusion_timeline.h"
#include "optimal_group_photo/service/ogp_replacement_pair_builders.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "optimal_group_photo_edit/ogp_service_fixture.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// The donor id is the target plus 100, so the small target ids used in these tests never equal a
// donor id.
OgpReplacementPair timelinePair(std::int64_t target, std::int64_t seq) {
  OgpReplacementPair pair;
  pair.targetFaceId = target;
  pair.sourceFaceId = target + 100;
  pair.blendSeq = seq;
  return pair;
}

// The upload scale is the one geometry value left at its default; the crop context expected
// further down shows it as 1.
OgpAiInpaintEdit timelineEdit(std::int64_t id, std::int64_t seq, const QString& patch) {
  OgpAiInpaintEdit edit;
  edit.id = id;
  edit.blendSeq = seq;
  edit.patchRelPath = patch;
  edit.cropLeft = 10;
  edit.cropTop = 20;
  edit.cropWidth = 100;
  edit.cropHeight = 50;
  edit.selectionLeft = 20;
  edit.selectionTop = 30;
  edit.selectionWidth = 40;
  edit.selectionHeight = 10;
  edit.uploadPatchWidth = 200;
  edit.uploadPatchHeight = 100;
  edit.apiOutputWidth = 1024;
  edit.apiOutputHeight = 512;
  return edit;
}

// Records each run of pairs it is given and answers one op per pair, its donor path naming the target.
struct RecordingOpsBuilder {
  // One inner list per call of the builder, so its size tells how often the faces were handed over
  // and not just which ones.
  std::vector<std::vector<std::int64_t>> runs;

  OgpBuildReplaceOps builder() {
    // The pairs are taken by value, so the coroutine's own frame holds them while it runs. The
    // lambda captures this recorder by pointer, so the recorder must live until the task is done.
    return [this](std::vector<OgpReplacementPair> pairs) -> QCoro::Task<std::vector<bridge::OgpReplaceOp>> {
      std::vector<std::int64_t> run;
      std::vector<bridge::OgpReplaceOp> ops;
      for (const OgpReplacementPair& pair : pairs) {
        run.push_back(pair.targetFaceId);
        bridge::OgpReplaceOp op;
        // The donor path carries the target id as text. That lets a test read from a finished step
        // which faces went into it and in what order.
        op.donor_image_path = std::to_string(pair.targetFaceId);
        ops.push_back(op);
      }
      runs.push_back(run);
      co_return ops;
    };
  }
};

std::vector<std::string> donorsOf(const bridge::OgpFusionComposeStep& step) {
  std::vector<std::string> donors;
  for (const bridge::OgpReplaceOp& op : step.ops) donors.push_back(op.donor_image_path);
  return donors;
}

class OgpComposeStepsTest : public ogp_test::OgpServiceFixture {
 protected:
  // Exactly one patch file is created under the project. Its folder is made first because opening
  // a QFile does not create missing directories. The content is no real image; building the steps
  // only needs the file to be there.
  void SetUp() override {
    OgpServiceFixture::SetUp();
    ASSERT_TRUE(project.isValid());
    ASSERT_TRUE(QDir(project.path()).mkpath(".ogp_preview/patches"));
    QFile patch(project.filePath(".ogp_preview/patches/ai_inpaint_1.png"));
    ASSERT_TRUE(patch.open(QIODevice::WriteOnly));
    patch.write("png");
  }

  std::vector<bridge::OgpFusionComposeStep> steps(const std::vector<OgpFusionTimelineEntry>& timeline) {
    return runUntilDone(compose().buildComposeSteps(ops.builder(), project.path(), timeline));
  }

  QTemporaryDir project;
  RecordingOpsBuilder ops;
};

TEST(OgpFusionTimeline, OrdersBySequenceWithAPairBeforeAPatchOfTheSameNumber) {
  // Sorted by number this gives edit 2 at 1, pair 8 at 3, and then pair 7 and edit 1, both at 5.
  // The edits are passed first, so the tie is decided by kind and not by the order of the
  // arguments.
  const auto timeline = ogpMergeFusionTimeline({timelineEdit(1, 5, "a.png"), timelineEdit(2, 1, "b.png")},
                                               {timelinePair(7, 5), timelinePair(8, 3)});
  ASSERT_EQ(timeline.size(), 4u);
  EXPECT_EQ(timeline[0].aiEdit->id, 2);
  EXPECT_EQ(timeline[1].pair->targetFaceId, 8);
  EXPECT_EQ(timeline[2].kind, OgpFusionTimelineKind::faceReplace);
  EXPECT_EQ(timeline[2].pair->targetFaceId, 7);
  EXPECT_EQ(timeline[3].kind, OgpFusionTimelineKind::aiInpaint);
  // An entry holds only the payload of its kind, so code that reads it has to check the kind or
  // the optional first.
  EXPECT_FALSE(timeline[3].pair);
  EXPECT_EQ(ogpFusionTimelineKindDebugName(timeline[3].kind), QStringLiteral("OgpFusionTimelineKind.aiInpaint"));
  EXPECT_EQ(ogpFusionTimelineKindDebugName(timeline[2].kind), QStringLiteral("OgpFusionTimelineKind.faceReplace"));
}

TEST_F(OgpComposeStepsTest, APatchSplitsTheFacesIntoTwoRuns) {
  // Faces at 1 and 2, the patch at 3 and a face at 4. The patch must be laid over the first two
  // faces and under the third, so the faces cannot be merged into a single step.
  const auto timeline = ogpMergeFusionTimeline({timelineEdit(1, 3, ".ogp_preview/patches/ai_inpaint_1.png")},
                                               {timelinePair(1, 1), timelinePair(2, 2), timelinePair(3, 4)});
  const auto built = steps(timeline);
  ASSERT_EQ(built.size(), 3u);
  // Kind 0 is a run of faces and kind 1 a patch; a patch step carries no replace operations.
  EXPECT_EQ(built[0].kind, 0u);
  EXPECT_EQ(donorsOf(built[0]), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(built[1].kind, 1u);
  EXPECT_TRUE(built[1].ops.empty());
  EXPECT_EQ(QString::fromStdString(built[1].patch_path),
            QDir(project.path()).filePath(".ogp_preview/patches/ai_inpaint_1.png"));
  // The order is crop, selection, upload scale, upload size, and then the size of the service's
  // answer, width before height.
  EXPECT_EQ(built[1].crop_context,
            (bridge::OgpAiInpaintCropContext{10, 20, 100, 50, 20, 30, 40, 10, 1, 200, 100, 1024, 512}));
  EXPECT_EQ(built[2].kind, 0u);
  EXPECT_EQ(donorsOf(built[2]), (std::vector<std::string>{"3"}));
  // A step of faces leaves the crop context at its default values.
  EXPECT_EQ(built[2].crop_context, bridge::OgpAiInpaintCropContext{});
}

TEST_F(OgpComposeStepsTest, AMissingOrUnsafePatchStillEndsTheRunButAddsNoStep) {
  const struct {
    const char* name;
    QString patch;
  } cases[] = {{"missing file", ".ogp_preview/patches/gone.png"},
               {"no patch", ""},
               {"outside the project", "../ai_inpaint_1.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all cases, so the runs of the previous case have to go before they
    // are counted again.
    ops.runs.clear();
    const auto built = steps(ogpMergeFusionTimeline({timelineEdit(9, 2, c.patch)}, {timelinePair(1, 1), timelinePair(3, 3)}));
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(donorsOf(built[0]), (std::vector<std::string>{"1"}));
    EXPECT_EQ(donorsOf(built[1]), (std::vector<std::string>{"3"}));
    // Counts the calls themselves: the faces before and after the skipped patch reach the builder
    // separately, even though no patch step stands between the two results.
    EXPECT_EQ(ops.runs.size(), 2u);
  }
}

TEST_F(OgpComposeStepsTest, NoStepsGiveNoPreviewAndNoExport) {
  // The only entry points to a patch that does not exist, so the timeline is not empty but yields
  // no step.
  const auto timeline = ogpMergeFusionTimeline({timelineEdit(9, 2, "gone.png")}, {});
  std::vector<double> progress;
  const OgpProgressCallback record = [&progress](double f, const QString&) { progress.push_back(f); };
  EXPECT_FALSE(runUntilDone(compose().composePreviewPacked("base.jpg", ops.builder(), record, project.path(), timeline)));
  // The preview reports its opening progress of 0.02 and then stops, since there is nothing to
  // compose.
  EXPECT_EQ(progress, std::vector<double>{0.02});
  const QString output = project.filePath("out/成片.jpg");
  runUntilDone(compose().composeExportToFile("base.jpg", ops.builder(), 0, record, output, project.path(), 95, timeline));
  EXPECT_FALSE(QFile::exists(output));

  // The export above shares the progress recorder, so its entries must be cleared before the empty
  // timeline is tried.
  progress.clear();
  EXPECT_FALSE(runUntilDone(compose().composePreviewPacked("base.jpg", ops.builder(), record, project.path(), {})));
  EXPECT_TRUE(fake.dispatched.empty()) << "no step reaches the engine";
  EXPECT_TRUE(progress.empty()) << "an empty timeline reports nothing";
}

OgpFaceModel storedFace() {
  OgpFaceModel face;
  face.id = 11;
  face.x = 10;
  face.y = 20;
  face.width = 30;
  face.height = 40;
  // The values run 15, 16, 17 and so on, x and y in turn, so each coordinate is unique and a
  // swapped index shows up.
  for (std::size_t i = 0; i < FaceLandmarks::kCount; ++i) face.landmarks.values[i] = 15.0 + static_cast<double>(i);
  face.headYawDeg = 0.25;
  return face;
}

TEST(OgpFaceDetection, StoredFaceBecomesADetection) {
  OgpFaceModel face = storedFace();
  face.landmarks106 = std::vector<QPointF>{{1, 2}, {3, 4}};
  const bridge::FaceDetection detection = ogpFaceToDetection(face);
  EXPECT_EQ(detection.box, (bridge::FaceBox{10, 20, 30, 40}));
  // The stored face has no confidence, and that reads as a full score of 1.
  EXPECT_EQ(detection.score, 1.0f);
  // The second point takes values 2 and 3, which are 15 + 2 = 17 and 15 + 3 = 18. The fifth takes
  // values 8 and 9, giving 23 and 24.
  EXPECT_EQ(detection.landmarks->right_eye, (bridge::Point2F{17, 18}));
  EXPECT_EQ(detection.landmarks->right_mouth, (bridge::Point2F{23, 24}));
  EXPECT_EQ(detection.landmarks->points, (std::vector<bridge::Point2F>{{1, 2}, {3, 4}}));
  EXPECT_EQ(detection.yaw_deg, 0.25f);
  // Values the stored face lacks stay empty instead of turning into zero, which would pass for a
  // measured angle.
  EXPECT_FALSE(detection.pitch_deg);
  EXPECT_FALSE(detection.parsing);

  face.confidence = 0.5;
  EXPECT_EQ(ogpFaceToDetection(face).score, 0.5f);
}

TEST(OgpFaceDetection, AMissingPointFails) {
  OgpFaceModel face = storedFace();
  // Index 7 is the y of the fourth point. One missing coordinate is enough to refuse the whole
  // face.
  face.landmarks.values[7].reset();
  // Catching by hand instead of using EXPECT_THROW lets the test compare the message as well as
  // the type.
  try {
    (void)ogpFaceToDetection(face);
    ADD_FAILURE() << "a face without its mouth corner was converted";
  } catch (const OgpEditStateError& e) {
    EXPECT_STREQ(e.what(), "人脸数据缺失");
  }
}

TEST(OgpReplacementPairBuilders, AnchorsAndTargetsOfBakedFaces) {
  OgpFaceModel plain = storedFace();
  EXPECT_EQ(ogpReplacementAnchorFaceId(plain), 11);
  OgpFaceModel baked = storedFace();
  baked.id = 90;
  baked.isBaked = true;
  baked.originalFaceId = 11;
  // A baked face is anchored to the face it was made from, 11, not to its own id 90.
  EXPECT_EQ(ogpReplacementAnchorFaceId(baked), 11);

  OgpReplacementWeights weights;
  weights.fusionMode = 1;
  // The new pair keeps both ids: the anchor 11 as its target and 90 as the baked target. The
  // arguments 6 and 33 are the blend sequence and the donor face.
  const OgpReplacementPair pair = ogpReplacementPairAfterUpsertForTarget(6, 33, baked, weights);
  EXPECT_EQ(pair.targetFaceId, 11);
  EXPECT_EQ(pair.targetBakedFaceId, 90);
  EXPECT_EQ(pair.sourceFaceId, 33);
  EXPECT_EQ(pair.blendSeq, 6);
  EXPECT_EQ(pair.weights, weights);
  EXPECT_FALSE(pair.sourceBakedFaceId);
  EXPECT_FALSE(ogpReplacementPairAfterUpsertForTarget(6, 33, plain, weights).targetBakedFaceId);

  // Without the original id there is no fallback to the baked face's own id; the lookup throws.
  baked.originalFaceId.reset();
  try {
    (void)ogpReplacementAnchorFaceId(baked);
    ADD_FAILURE() << "a baked face without its anchor was accepted";
  } catch (const OgpEditStateError& e) {
    EXPECT_STREQ(e.what(), "烘焙脸缺少身份锚点");
  }
}

}  // namespace
