/*
 * Runs run_warp_stage on a 400 × 700 picture with one face and, where asked for, a standing body,
 * and checks which displacement fields it builds, reuses or skips. The context carries the state
 * between runs: the face, hair and body fields, and the previous parameters, which render stores
 * after each run. Reuse can't be seen in the pixels, so the tests read it from the log. The export
 * tests run the stage once, with a GPU context on which flow_warp is unavailable, and check the
 * road taken.
 */
#include "portrait_retouching/orchestration/warp_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "portrait_retouching/face_reshaping/face_layout_fixture.h"
#include "portrait_retouching/orchestration/warp_stage_pose.h"
#include "support/installed_gpu_context.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// A face in the upper part of a tall image, a standing person below it.
constexpr testing::FacePlacement kStagePlacement{400, 700, 0.5f, 72.0f, 10.0f, 5};

BodyPose stage_pose() { return testing::warp_stage_pose(); }

// Hair over face-space rows 0 … 149, above the forehead.
RetouchFace stage_face(bool parsed = true) {
  RetouchFace face = testing::frontal_retouch_face(kStagePlacement);
  auto& hair = face.parsing->masks[17];
  hair.assign(512 * 512, 0.0f);
  for (std::size_t v = 0; v < 150; ++v)
    for (std::size_t u = 66; u < 446; ++u) hair[v * 512 + u] = 1.0f;
  // Parsing is dropped last, because hair refers to a mask inside it.
  if (!parsed) face.parsing.reset();
  return face;
}

WorkingRgb stage_image() {
  // The values run from 0.05 to just under 0.55 and neighbours differ, so even a shift by one
  // pixel changes the data. Each call gives the same picture, so tests can build it again for
  // comparison.
  WorkingRgb image{std::vector<float>(std::size_t{400} * 700 * 3), 400, 700};
  for (std::size_t y = 0; y < 700; ++y)
    for (std::size_t x = 0; x < 400; ++x)
      for (std::size_t c = 0; c < 3; ++c)
        image.data[(y * 400 + x) * 3 + c] = 0.05f + 0.5f * static_cast<float>((x * 3 + y * 7 + c * 11) % 97) / 97.0f;
  return image;
}

PipelineContext stage_context(std::vector<RetouchFace> faces, bool with_pose, bool export_mode = false) {
  RetouchInferenceCache cache;
  cache.faces = std::move(faces);
  cache.image_width = 400;
  cache.image_height = 700;
  if (with_pose) cache.body_pose = stage_pose();
  return make_pipeline_context(stage_image(), std::move(cache), export_mode);
}

// One preview render: the stage, then the parameters stored as the orchestration does.
WorkingRgb render(PipelineContext& context, const RetouchParams& params) {
  auto out = run_warp_stage(context, stage_image(), params);
  // Stored only after the run: during it the stage needs the previous render's values to decide
  // what may be reused.
  context.prev_params = params;
  return std::move(*out);
}

TEST(WarpStage, NoWarpValueGivesACopy) {
  // Face and pose are both present, so the neutral parameters alone must keep the stage idle.
  // Exact equality also rules out a round trip through 8-bit.
  PipelineContext context = stage_context({stage_face()}, true);
  EXPECT_EQ(render(context, RetouchParams{}).data, stage_image().data);
  EXPECT_TRUE(context.face_fields.empty());
  EXPECT_FALSE(context.body_flow);
}

TEST(WarpStage, BrowThicknessAloneBuildsNoFaceField) {
  testing::LogCapture log;
  PipelineContext context = stage_context({stage_face()}, false);
  RetouchParams params;
  params.brow_thickness_left = 0.8f;
  // The brows change the picture although face_fields stays empty and the face field's log line is
  // missing.
  EXPECT_NE(render(context, params).data, stage_image().data);
  EXPECT_TRUE(context.face_fields.empty());
  EXPECT_FALSE(testing::contains(log, "[Warp] 脸位移场"));
}

TEST(WarpStage, BrowChangeKeepsTheFaceFields) {
  PipelineContext context = stage_context({stage_face()}, false);
  RetouchParams params;
  params.head_shrink_adjust = 0.5f;
  render(context, params);
  ASSERT_EQ(context.face_fields.size(), 1u);
  const auto fields = context.face_fields;
  // Capturing starts after the first render, so the line about the cache can only come from the
  // second.
  testing::LogCapture log;
  params.brow_thickness_right = -0.6f;
  render(context, params);
  EXPECT_TRUE(testing::contains(log, "[Warp] 脸位移场: 使用缓存"));
  EXPECT_EQ(context.face_fields, fields);
}

TEST(WarpStage, SameSlidersTwiceReuseEveryField) {
  PipelineContext context = stage_context({stage_face()}, true);
  RetouchParams params;
  // One value for each kind of field: the head for face_fields, the crown for hair_fields, the
  // waist for body_flow.
  params.head_shrink_adjust = 0.5f;
  params.hair_crown_adjust = 0.6f;
  params.waist_slimming = 0.7f;
  const WorkingRgb first = render(context, params);
  ASSERT_EQ(context.face_fields.size(), 1u);
  ASSERT_EQ(context.hair_fields.size(), 1u);
  ASSERT_TRUE(context.body_flow);
  testing::LogCapture log;
  EXPECT_EQ(render(context, params).data, first.data);
  EXPECT_TRUE(testing::contains(log, "[Warp] 脸位移场: 使用缓存"));
  EXPECT_TRUE(testing::contains(log, "[Warp] 发际线/发量位移场: 使用缓存"));
  EXPECT_TRUE(testing::contains(log, "[Warp] 身体流场: 使用缓存"));
  // The protect mask serves the body flow, so reusing the flow must also spare the mask.
  EXPECT_FALSE(testing::contains(log, "[Warp] 脸部保护mask"));
}

TEST(WarpStage, NoFieldMeansTheNextRunRecomputes) {
  RetouchFace no_landmarks = stage_face();
  // Without landmarks the face yields no field. An empty list isn't taken as a cached result, so
  // the same parameters are computed again and each run logs 0 faces.
  no_landmarks.landmarks.reset();
  PipelineContext context = stage_context({no_landmarks}, false);
  RetouchParams params;
  params.head_shrink_adjust = 0.5f;
  testing::LogCapture log;
  render(context, params);
  render(context, params);
  EXPECT_EQ(log.lines_containing("[Warp] 脸位移场计算: ").size(), 2u);
  EXPECT_EQ(log.lines_containing("(0 张脸)").size(), 2u);
  EXPECT_FALSE(testing::contains(log, "使用缓存"));
}

TEST(WarpStage, HairValuesBelowTheThresholdBuildNoFieldAndAreRecomputedNextRun) {
  PipelineContext context = stage_context({stage_face()}, false);
  RetouchParams params;
  // None of the values is zero, so the hair step is entered and logs its line, but all are too
  // small to build a field.
  params.hair_crown_adjust = 0.0009f;
  params.hair_volume_left = -0.0005f;
  params.hairline_adjust = 0.0002f;
  testing::LogCapture log;
  EXPECT_EQ(render(context, params).data, stage_image().data);
  EXPECT_TRUE(context.hair_fields.empty());
  EXPECT_EQ(render(context, params).data, stage_image().data);
  EXPECT_EQ(log.lines_containing("[Warp] 发际线/发量位移场: ").size(), 2u);
  EXPECT_EQ(log.lines_containing("(0 张脸)").size(), 2u);
  EXPECT_FALSE(testing::contains(log, "使用缓存"));
}

TEST(WarpStage, FacesWithoutParsingComputeTheProtectMaskEveryRun) {
  PipelineContext context = stage_context({stage_face(false)}, true);
  RetouchParams params;
  params.waist_slimming = 0.7f;
  testing::LogCapture log;
  render(context, params);
  render(context, params);
  // The mask is computed in both runs but the flow in just one: computing the mask again doesn't
  // make the cached flow stale.
  EXPECT_EQ(log.lines_containing("[Warp] 脸部保护mask(身体塑形用): ").size(), 2u);
  EXPECT_EQ(log.lines_containing("[Warp] 身体流场生成: ").size(), 1u);
  EXPECT_TRUE(testing::contains(log, "(ai=false extra=true)"));
}

TEST(WarpStage, ExportWithABrowValueNeverTakesTheChain) {
  testing::InstalledGpuContext gpu;
  PipelineContext context = stage_context({stage_face()}, true, true);
  RetouchParams params;
  params.head_shrink_adjust = 0.5f;
  params.brow_thickness_left = 0.5f;
  testing::LogCapture log;
  ASSERT_TRUE(run_warp_stage(context, stage_image(), params));
  // The chain would fail on this GPU and log it, so the missing line shows that it wasn't tried.
  // The separate face and hair warp did try the GPU and fell back.
  EXPECT_FALSE(testing::contains(log, "[Warp] GPU 链失败"));
  EXPECT_TRUE(testing::contains(log, "[face_hair_warp] GPU 失败，回退 CPU: flow_warp 不可用"));
}

TEST(WarpStage, FailingChainWarpsPerStepWithTheNeckAfterwards) {
  testing::InstalledGpuContext gpu;
  PipelineContext context = stage_context({stage_face()}, true, true);
  RetouchParams params;
  params.head_shrink_adjust = 0.5f;
  params.waist_slimming = 0.7f;
  params.neck_length_adjust = 0.8f;
  params.waist_length_adjust = 0.5f;
  testing::LogCapture log;
  const auto out = run_warp_stage(context, stage_image(), params);
  ASSERT_TRUE(out);
  EXPECT_NE(out->data, stage_image().data);
  EXPECT_FALSE(testing::contains(log, "已并入 GPU 链"));
  // The chain's failure, the face and body warps one after the other, then the neck before the lengths.
  const std::vector<std::string> steps{"[Warp] GPU 链失败，回退逐次 warp: flow_warp 不可用",
                                       "[Warp] 脸发 flow_warp: ",
                                       "[flow_warp] GPU 失败，回退 CPU: flow_warp 不可用",
                                       "[Warp] 脖子长度(纵向带+warp, head_span=Some(",
                                       "[Warp] 腰部长度(纵向带+warp): ",
                                       "[Warp] 完成: "};
  const std::vector<std::string> lines = log.lines();
  auto next = lines.begin();
  for (const std::string& step : steps) {
    // Each search starts at the line found for the step before, so the steps must come in this
    // order, with other lines allowed in between.
    next = std::find_if(next, lines.end(),
                        [&](const std::string& line) { return line.find(step) != std::string::npos; });
    ASSERT_TRUE(next != lines.end()) << "no \"" << step << "\" after the steps before it";
  }
  // The neck is warped once; the failed chain must not lead to a second pass.
  EXPECT_EQ(log.lines_containing("[Warp] 脖子长度(").size(), 1u);
}

TEST(WarpStage, ExportWithNothingToChainDoesNoGpuWork) {
  testing::InstalledGpuContext gpu;
  PipelineContext context = stage_context({stage_face()}, true, true);
  RetouchParams params;
  params.waist_length_adjust = 0.5f;
  testing::LogCapture log;
  const auto out = run_warp_stage(context, stage_image(), params);
  ASSERT_TRUE(out);
  EXPECT_NE(out->data, stage_image().data);
  // A length value alone is no reason to try the chain, so the log doesn't mention the GPU at all,
  // although a context is installed.
  EXPECT_FALSE(testing::contains(log, "GPU"));
  EXPECT_TRUE(testing::contains(log, "[Warp] 腰部长度(纵向带+warp): "));
  EXPECT_TRUE(testing::contains(log, "[Warp] 完成: "));
}

TEST(WarpStage, ChangesStayInsideTheAffectedRegions) {
  PipelineContext context = stage_context({stage_face()}, true);
  RetouchParams params;
  params.head_shrink_adjust = 0.5f;
  params.hairline_adjust = 0.5f;
  // The CPU warps work on 8-bit rows: compare bytes, allowing the rounding of the round trip.
  const Rgb8Image out = *working_rgb_to_rgb8(render(context, params));
  const Rgb8Image in = *working_rgb_to_rgb8(stage_image());
  auto pixel_changed = [&](std::size_t x, std::size_t y) {
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(int{out.pixels[(y * 400 + x) * 3 + c]} - int{in.pixels[(y * 400 + x) * 3 + c]}) > 1) return true;
    return false;
  };
  bool head_changed = false;
  // One changed pixel in the head area is enough, so the sampling ends at the first.
  for (std::size_t y = 20; y < 260 && !head_changed; y += 3)
    for (std::size_t x = 80; x < 320 && !head_changed; x += 3) head_changed = pixel_changed(x, y);
  EXPECT_TRUE(head_changed);
  // From row 420 down nothing may move, even with a body pose in the context, as only head and
  // hairline values are set. ASSERT stops at the first wrong pixel.
  for (std::size_t y = 420; y < 700; y += 5)
    for (std::size_t x = 0; x < 400; x += 5) ASSERT_FALSE(pixel_changed(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace engine
