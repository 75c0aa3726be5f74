/*
 * Checks how a list of compose steps becomes one canvas, at two levels. The walk tests hand in a
 * recording runner instead of a fusion, which exposes how ops are grouped into calls and when a
 * patch is blended between them. The fixture tests run the engine's fusion and hold preview pixels
 * against export pixels for a timeline with a patch. These depend on process-wide layer and
 * preview base caches, which are therefore cleared around the tests. The last test covers the
 * error reply for an empty list.
 */
#include "optimal_group_photo/compose/fusion_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "live_portrait/group_photo_result_slots.h"
#include "live_portrait/packed_rgba.h"
#include "optimal_group_photo/compose/clear_compose_caches.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/preview_base.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/lp_test_faces.h"

namespace engine {
namespace {

// The id travels in expression_weight, where RecordingRunner reads it back, so no real fusion
// setting is meant by it. An empty list gives a step of the ops kind without ops.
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

// The step carries no ops; the path stays empty unless the kind under test needs one.
OgpFusionComposeStep kind_step(uint32_t kind, std::string patch_path = {}) {
  OgpFusionComposeStep step;
  step.kind = kind;
  step.patch_path = std::move(patch_path);
  return step;
}

// Records each runner call's op ids; every call adds 1 to the first byte of the source.
struct RecordingRunner {
  std::vector<std::vector<float>> calls;
  // The returned function holds a pointer to this runner, so the runner must outlive its use.
  // Calls pile up over the runner's life, so a fresh count needs a fresh runner.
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

// Neighbouring op steps join: {1} then {2, 3} reaches the runner as one call with 1, 2, 3. A step
// of another kind ends the run even when it does nothing itself, and a trailing one must not cause
// an extra empty call.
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
  // Black, so the first byte starts at 0 and ends as the number of chained runner calls.
  const Rgb8Image base = testing::solid_rgb8(4, 4, 0, 0, 0);
  for (const Case& c : cases) {
    RecordingRunner runner;
    const auto canvas = walk_fusion_timeline(c.steps, base, "/b.jpg", runner.fn());
    // Two layers are tested here: that the walk succeeded, and that it produced a canvas at all.
    ASSERT_TRUE(canvas && *canvas) << c.name;
    EXPECT_EQ(runner.calls, c.calls) << c.name;
    EXPECT_EQ((*canvas)->pixels[0], c.calls.size()) << c.name;  // each call continued from the last canvas
  }
}

// A timeline without any op is a success with an empty optional, not an error, so callers must
// look at both layers before using the canvas.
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
  // This path is never written, so the patch file is missing when the walk reaches it.
  const std::string patch = (folder.path() / "gone.jpg").string();
  testing::LogCapture log;
  RecordingRunner runner;
  const std::vector<OgpFusionComposeStep> steps{ops_step({1}), kind_step(kComposeStepAiPatch, patch), ops_step({2})};
  const auto canvas = walk_fusion_timeline(steps, testing::solid_rgb8(8, 8, 0, 0, 0), base_path, runner.fn());
  ASSERT_TRUE(canvas && *canvas);
  // The value 2 shows that the second call received the first call's canvas: had it restarted from
  // the base, the byte would be 1.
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
  // The patch sits between two op steps, so it has to be blended after the first runner call and
  // before the second.
  OgpFusionComposeStep patch_step = kind_step(kComposeStepAiPatch, patch);
  auto& c = patch_step.crop_context;
  // Crop, selection and uploaded patch are the whole 8 × 8 photo at scale 1, with the offsets left
  // alone, so patch and canvas pixels correspond one to one.
  c.crop_width = c.crop_height = c.selection_width = c.selection_height = 8;
  c.upload_scale = 1;
  c.upload_patch_width = c.upload_patch_height = 8;
  RecordingRunner runner;
  const std::vector<OgpFusionComposeStep> steps{ops_step({1}), patch_step, ops_step({2})};
  const auto canvas = walk_fusion_timeline(steps, testing::solid_rgb8(8, 8, 0, 0, 0), base_path, runner.fn());
  ASSERT_TRUE(canvas && *canvas) << (canvas ? "" : canvas.error().message);
  EXPECT_EQ(runner.calls.size(), 2u);
  // Index (4 × 8 + 4) × 3 = 108 is the first channel of pixel (4, 4). The base is 0 and the patch
  // 250, so the limit of 200 tells them apart without asking for exact values after JPEG coding.
  EXPECT_GT((*canvas)->pixels[size_t{(4 * 8 + 4) * 3}], 200);  // the patch reached the middle
}

// The largest difference of one channel between two images of one size inside the rectangle (clipped).
int max_difference_inside(const Rgb8Image& a, const Rgb8Image& b, PasteRoi roi) {
  int largest = 0;
  for (uint32_t y = roi.y; y < std::min(roi.y + roi.height, a.height); ++y) {
    for (uint32_t x = roi.x; x < std::min(roi.x + roi.width, a.width); ++x) {
      for (uint32_t c = 0; c < 3; ++c) {
        const size_t at = (size_t{y} * a.width + x) * 3 + c;
        // The bytes are widened to int first, so the subtraction can go below zero before abs.
        largest = std::max(largest, std::abs(int{a.pixels[at]} - int{b.pixels[at]}));
      }
    }
  }
  return largest;
}

// The drawn face replaced by itself on the engine's own fusion (no model while the face carries its 106
// points), in a photo small enough that the preview works at full size and so matches the export.
class FusionTimelineComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The caches outlive a single test; an entry left by an earlier one could turn an expected
    // miss into a hit.
    clear_optimal_group_photo_layer_cache();
    clear_preview_base_cache();
    const Rgb8Image photo = testing::lp_face_photo(kSide, kSide, 200, 200, 1);
    // PNG keeps the pixels exactly, so the file decodes to the drawn photo without loss.
    base_path_ =
        folder_.write("base.png", testing::png_file(kSide, kSide, 8, 2, testing::png_rows(photo.pixels, kSide * 3)));
    face_step_.kind = kComposeStepOps;
    // The op names the file at base_path_, so the photo has to be written before this line.
    face_step_.ops = {testing::lp_self_direct_replace(base_path_, testing::lp_drawn_face(200, 200, 1))};
  }
  void TearDown() override {
    clear_optimal_group_photo_layer_cache();
    clear_preview_base_cache();
  }

  // A blue repaint of the square (100, 100, 200, 200), which holds the face.
  OgpFusionComposeStep blue_patch_over_the_face() const {
    OgpFusionComposeStep step;
    step.kind = kComposeStepAiPatch;
    step.patch_path =
        folder_.write("patch.jpg", testing::encode_jpeg(testing::solid_rgb8(200, 200, 40, 60, 210), 0, 100));
    // Crop and selection coincide and the upload scale is 1, so the 200 × 200 patch covers x and y
    // from 100 to 299 without resizing.
    step.crop_context = {.crop_left = 100, .crop_top = 100, .crop_width = 200, .crop_height = 200,
                         .selection_left = 100, .selection_top = 100, .selection_width = 200,
                         .selection_height = 200, .upload_scale = 1, .upload_patch_width = 200,
                         .upload_patch_height = 200};
    return step;
  }

  // A failure is recorded but cannot end the test from a helper that returns a value; it yields an
  // empty image instead. The tests therefore assert the pixel count before comparing.
  Rgb8Image preview(const std::vector<OgpFusionComposeStep>& steps) const {
    const auto packed = compose_fusion_timeline_preview(base_path_, steps, unread_, replace_op_fusion());
    EXPECT_TRUE(packed) << (packed ? "" : packed.error().message);
    if (!packed) return {};
    return unpack_packed_rgba(*packed).value_or(Rgb8Image{});
  }
  Rgb8Image exported(const std::vector<OgpFusionComposeStep>& steps) const {
    // Not const, so that the full-size image can be moved out below rather than copied.
    auto full = compose_fusion_timeline_full(base_path_, steps, unread_, replace_op_fusion());
    EXPECT_TRUE(full) << (full ? "" : full.error().message);
    return full ? std::move(*full) : Rgb8Image{};
  }

  static constexpr uint32_t kSide = 400;
  testing::TempFolder folder_;
  std::string base_path_;
  OgpFusionComposeStep face_step_;
  const ProgressSink unread_{0};
};

// The same face op runs first on the bare photo and then over a patch. If the cached layer were
// found by the op alone, the preview would paste a face without the blue beneath it and drift from
// the export.
TEST_F(FusionTimelineComposeTest, APatchPutBeforeACachedFaceShowsInThePreviewAsInTheExport) {
  const Rgb8Image bare = preview({face_step_});  // the face's layer is now cached on the bare photo
  const std::vector<OgpFusionComposeStep> patched{blue_patch_over_the_face(), face_step_};
  const Rgb8Image shown = preview(patched);
  const Rgb8Image written = exported(patched);
  ASSERT_EQ(bare.pixels.size(), size_t{kSide} * kSide * 3);
  ASSERT_EQ(shown.pixels.size(), bare.pixels.size());
  ASSERT_EQ(written.pixels.size(), bare.pixels.size());
  const PasteRoi face = testing::lp_near_face_box(testing::lp_drawn_face(200, 200, 1));
  // Without this the final check could pass for nothing: where the patch leaves the face's
  // rectangle alike, a wrongly reused layer would look right.
  ASSERT_GT(max_difference_inside(written, bare, face), 40) << "the patch changes the face's rectangle";
  EXPECT_LE(max_difference_inside(shown, written, PasteRoi{0, 0, kSide, kSide}), 2);
}

TEST_F(FusionTimelineComposeTest, APatchedTimelinePreviewedAgainReusesItsOwnLayer) {
  const std::vector<OgpFusionComposeStep> patched{blue_patch_over_the_face(), face_step_};
  testing::LogCapture log;
  const Rgb8Image first = preview(patched);
  EXPECT_TRUE(log.lines_containing("[ogp] layer_cache hit").empty());
  const Rgb8Image again = preview(patched);
  // The capture spans both previews and the first logged no hit, so this one line belongs to the
  // second.
  EXPECT_EQ(log.lines_containing("[ogp] layer_cache hit").size(), 1u) << "the layer fused on the patched canvas";
  const Rgb8Image written = exported(patched);
  ASSERT_EQ(first.pixels.size(), size_t{kSide} * kSide * 3);
  EXPECT_EQ(again.pixels, first.pixels);
  ASSERT_EQ(written.pixels.size(), first.pixels.size());
  EXPECT_LE(max_difference_inside(first, written, PasteRoi{0, 0, kSide, kSide}), 2);
}

TEST(FusionTimelineJobs, EmptyListFailsAndThePreviewSlotHoldsTheMarker) {
  const std::vector<OgpFusionComposeStep> none;
  // The photo does not exist either, yet the reply must name the empty list, so the list's error
  // takes precedence over a read failure.
  const auto reply = compose_fusion_timeline_preview_with_progress(
      "/missing.jpg", none, ProgressSinkOf<bridge::ClusterProgress>(0));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message, "timeline is empty");
  const auto held = ogp_preview_batch_slot().take();
  ASSERT_TRUE(held);
  // The slot holds raw bytes: the marker, a newline, then the same message as the reply.
  EXPECT_EQ(std::string(held->begin(), held->end()), "__vx_ogp_preview_error__\ntimeline is empty");
}

}  // namespace
}  // namespace engine
