#include "optimal_group_photo/compose/fusion_timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_portrait/group_photo_result_slots.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"

namespace engine {
namespace {

OgpFusionComposeStep ops_step(std::vector<float> ids) {
  OgpFusionComposeStep step;
  step.kind = kComposeStepOps;
  for (const float id : ids) {
    OgpReplaceOp op;
    op.expression_weight = id;
    step.ops.push_back(op);
  }
  return step;
}

OgpFusionComposeStep kind_step(uint32_t kind, std::string patch_path = {}) {
  OgpFusionComposeStep step;
  step.kind = kind;
  step.patch_path = std::move(patch_path);
  return step;
}

// Records each runner call's op ids; every call adds 1 to the first byte of the source.
struct RecordingRunner {
  std::vector<std::vector<float>> calls;
  TimelineRunnerFn fn() {
    return [this](const Rgb8Image& source, std::vector<OgpReplaceOp> ops) -> std::expected<Rgb8Image, EngineError> {
      std::vector<float> ids;
      for (const auto& op : ops) ids.push_back(op.expression_weight);
      calls.push_back(ids);
      Rgb8Image out = source;
      ++out.pixels[0];
      return out;
    };
  }
};

TEST(FusionTimelineWalk, RunsOfOpsGroupUntilAnotherKindSplitsThem) {
  struct Case {
    std::string name;
    std::vector<OgpFusionComposeStep> steps;
    std::vector<std::vector<float>> calls;
  };
  const std::vector<Case> cases{
      {"two runs in one call", {ops_step({1}), ops_step({2, 3})}, {{1, 2, 3}}},
      {"kind 2 splits", {ops_step({1}), kind_step(2), ops_step({2})}, {{1}, {2}}},
      {"trailing kind 7", {ops_step({1}), kind_step(7)}, {{1}}},
  };
  const Rgb8Image base = testing::solid_rgb8(4, 4, 0, 0, 0);
  for (const Case& c : cases) {
    RecordingRunner runner;
    const auto canvas = walk_fusion_timeline(c.steps, base, "/b.jpg", runner.fn());
    ASSERT_TRUE(canvas && *canvas) << c.name;
    EXPECT_EQ(runner.calls, c.calls) << c.name;
    EXPECT_EQ((*canvas)->pixels[0], c.calls.size()) << c.name;  // each call continued from the last canvas
  }
}

TEST(FusionTimelineWalk, EmptyOpRunsProduceNoCanvas) {
  RecordingRunner runner;
  const std::vector<OgpFusionComposeStep> steps{ops_step({}), kind_step(2), ops_step({})};
  const auto canvas = walk_fusion_timeline(steps, testing::solid_rgb8(4, 4, 0, 0, 0), "/b.jpg", runner.fn());
  ASSERT_TRUE(canvas);
  EXPECT_FALSE(canvas->has_value());
  EXPECT_TRUE(runner.calls.empty());
}

TEST(FusionTimelineWalk, MissingPatchIsSkippedWithAWarningAndTheOpsRemain) {
  testing::TempFolder folder;
  const std::string base_path =
      folder.write("base.jpg", testing::encode_jpeg(testing::solid_rgb8(8, 8, 0, 0, 0), 0, 90));
  const std::string patch = (folder.path() / "gone.jpg").string();
  testing::LogCapture log;
  RecordingRunner runner;
  const std::vector<OgpFusionComposeStep> steps{ops_step({1}), kind_step(kComposeStepAiPatch, patch), ops_step({2})};
  const auto canvas = walk_fusion_timeline(steps, testing::solid_rgb8(8, 8, 0, 0, 0), base_path, runner.fn());
  ASSERT_TRUE(canvas && *canvas);
  EXPECT_EQ((*canvas)->pixels[0], 2);
  EXPECT_EQ(runner.calls, (std::vector<std::vector<float>>{{1}, {2}}));
  EXPECT_EQ(log.lines_containing("OGP AI 重绘 patch 缺失或不可读，已跳过: " + patch).size(), 1u);
}

TEST(FusionTimelineWalk, APatchIsBlendedOntoTheCanvasBetweenRunnerCalls) {
  testing::TempFolder folder;
  const std::string base_path =
      folder.write("base.jpg", testing::encode_jpeg(testing::solid_rgb8(8, 8, 0, 0, 0), 0, 90));
  const std::string patch =
      folder.write("patch.jpg", testing::encode_jpeg(testing::solid_rgb8(8, 8, 250, 250, 250), 0, 100));
  OgpFusionComposeStep patch_step = kind_step(kComposeStepAiPatch, patch);
  auto& c = patch_step.crop_context;
  c.crop_width = c.crop_height = c.selection_width = c.selection_height = 8;
  c.upload_scale = 1;
  c.upload_patch_width = c.upload_patch_height = 8;
  RecordingRunner runner;
  const std::vector<OgpFusionComposeStep> steps{ops_step({1}), patch_step, ops_step({2})};
  const auto canvas = walk_fusion_timeline(steps, testing::solid_rgb8(8, 8, 0, 0, 0), base_path, runner.fn());
  ASSERT_TRUE(canvas && *canvas) << (canvas ? "" : canvas.error().message);
  EXPECT_EQ(runner.calls.size(), 2u);
  EXPECT_GT((*canvas)->pixels[size_t{(4 * 8 + 4) * 3}], 200);  // the patch reached the middle
}

TEST(FusionTimelineJobs, EmptyListFailsAndThePreviewSlotHoldsTheMarker) {
  const std::vector<OgpFusionComposeStep> none;
  const auto reply = compose_fusion_timeline_preview_with_progress(
      "/missing.jpg", none, ProgressSinkOf<bridge::ClusterProgress>(0));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message, "timeline is empty");
  const auto held = ogp_preview_batch_slot().take();
  ASSERT_TRUE(held);
  EXPECT_EQ(std::string(held->begin(), held->end()), "__vx_ogp_preview_error__\ntimeline is empty");
}

}  // namespace
}  // namespace engine
