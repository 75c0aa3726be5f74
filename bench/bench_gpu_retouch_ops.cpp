// The retouch engine's GPU operations on a 2000 × 1333 image with three faces, each beside its CPU path in
// the same run (timed in alternation): the face protect mask, the mask expansion of classes 1 to 13, one
// face's push-point and band fields, the fused body flow with every slimming value, and the skin colour pass
// with unification; GPU/CPU ratios with the device named. The software device counts only with
// VEXILO_GPU_ALLOW_SOFTWARE=1, which the program sets; its figures are informational.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "face_layout_fixture.h"
#include "gpu/gpu_context.h"
#include "gpu/gpu_device.h"
#include "gpu/mask_expansion.h"
#include "portrait_retouching/body_reshaping/body_flow.h"
#include "portrait_retouching/face_reshaping/band_stretch_field.h"
#include "portrait_retouching/face_reshaping/face_warp_fields.h"
#include "portrait_retouching/face_reshaping/push_point_field.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/shared/face_protect_mask.h"
#include "portrait_retouching/skin_adjustment/skin_brightness.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"
#include "portrait_retouching/skin_adjustment/skin_tone_unify_body.h"
#include "portrait_retouching/skin_adjustment/skin_whitening.h"
#include "support/bench_gpu.h"
#include "support/bench_rounds.h"

namespace {

// Times five operations and prints a line for each with both medians, both best times and their
// ratio. main builds fixed synthetic inputs once, outside the timed work, and passes report two
// closures per operation, the GPU road and the CPU road. For the protect mask, the mask expansion,
// the push points and the body flow the two closures are identical, so the CpuOnly guard inside
// report is all that separates the roads. The band field and the colour pass call separate CPU
// functions instead.
constexpr int kRounds = 5;
constexpr uint32_t kWidth = 2000;
constexpr uint32_t kHeight = 1333;

// The guard is built inside the CPU closure and ends with it, so it never spans the GPU run that
// comes next in the alternation. The printed ratio divides medians, not best times: below 1 the
// GPU road was faster.
void report(const char* name, const std::function<void()>& gpu, const std::function<void()>& cpu) {
  const auto [g, c] = bench::time_alternating_ms(kRounds, gpu, [&] {
    const bench::CpuOnly cpu_only;
    cpu();
  });
  std::printf("%-34s GPU %8.2f ms (best %8.2f)  CPU %8.2f ms (best %8.2f)  GPU/CPU %5.2f\n", name, g.median, g.best,
              c.median, c.best, g.median / c.median);
}

std::vector<engine::RetouchFace> three_faces() {
  std::vector<engine::RetouchFace> faces;
  for (float tx : {150.0f, 750.0f, 1350.0f})
    faces.push_back(engine::testing::frontal_retouch_face({kWidth, kHeight, 0.9f, tx, 200.0f, 5}));
  return faces;
}

// Needs a face whose parsing is set, since it is dereferenced without a check.
engine::AlignedFaceMasks aligned_masks(const engine::RetouchFace& face) {
  engine::AlignedFaceMasks out;
  out.affine = face.parsing->affine;
  for (const auto& [id, mask] : face.parsing->masks) out.masks[id] = mask;
  return out;
}

std::vector<engine::PushPt> push_points() {
  std::vector<engine::PushPt> points;
  for (int i = 0; i < 36; ++i) {
    // 0.1745 rad is about 10 degrees, so 36 steps go once round an ellipse centred on (400, 520).
    // Point 9 has a ≈ 1.57 and lands near (400, 750) with direction (0, 1).
    const float a = float(i) * 0.1745f;
    points.push_back({400.0f + 180.0f * std::cos(a), 520.0f + 230.0f * std::sin(a), 70.0f, 6.0f, std::cos(a),
                      std::sin(a)});
  }
  return points;
}

// The values depend on each other and must change together: the right edge 619 is 180 + 440 - 1,
// the spans are 230 - 180 = 50 and 619 - 570 = 49, and pivot_x 400 lies midway between 230 and
// 570.
engine::BandStretchParams band_params() {
  engine::BandStretchParams p;
  p.roi_left = 180;
  p.roi_top = 250;
  p.roi_w = 440;
  p.roi_h = 560;
  p.face_left = 230.0f;
  p.face_right = 570.0f;
  p.roi_left_f = 180.0f;
  p.roi_right_f = 619.0f;
  p.span_left = 50.0f;
  p.span_right = 49.0f;
  p.pivot_x = 400.0f;
  p.pivot_y = 520.0f;
  return p;
}

engine::BodyPose body_pose() {
  const engine::FacePoint unit[engine::kBodyKeypointCount] = {
      {0, -1.9f},     {-0.1f, -2},   {0.1f, -2},   {-0.2f, -1.95f}, {0.2f, -1.95f}, {-0.5f, -1.3f},
      {0.5f, -1.3f},  {-0.65f, -0.6f}, {0.65f, -0.6f}, {-0.7f, 0},    {0.7f, 0},      {-0.3f, 0},
      {0.3f, 0},      {-0.3f, 0.9f}, {0.3f, 0.9f}, {-0.3f, 1.8f},   {0.3f, 1.8f}};
  engine::BodyPose pose;
  for (std::size_t i = 0; i < engine::kBodyKeypointCount; ++i) {
    // One unit is 300 pixels around (1000, 700): (-0.1, -2) becomes (970, 100) and (0.3, 1.8)
    // becomes (1090, 1240). Every keypoint thus stays inside the region body_precompute sets, x
    // 600 to 1400 and y 100 to 1300.
    pose.keypoints[i] = {1000.0f + 300.0f * unit[i].x, 700.0f + 300.0f * unit[i].y};
    pose.scores[i] = 0.9f;
  }
  return pose;
}

engine::FbbrPrecompute body_precompute() {
  engine::FbbrPrecompute p;
  p.flow.resize(std::size_t{engine::kBodyFlowSide} * engine::kBodyFlowSide * 2);
  // A smooth wave within ±0.05; i counts single floats, two per cell of the flow grid.
  for (std::size_t i = 0; i < p.flow.size(); ++i) p.flow[i] = 0.05f * std::sin(float(i % 512) * 0.02f + float(i / 512) * 0.03f);
  p.roi_left = 600;
  p.roi_top = 100;
  p.roi_width = 800;
  p.roi_height = 1200;
  p.roi_width_pad = 40;
  p.roi_height_pad = 60;
  // The padding counts on both sides: 800 + 2 × 40 = 880, and below 1200 + 2 × 60 = 1320.
  p.paded_roi_w = 880;
  p.paded_roi_h = 1320;
  p.img_w = kWidth;
  p.img_h = kHeight;
  return p;
}

engine::WorkingRgb skin_image() {
  engine::WorkingRgb image{std::vector<float>(std::size_t{kWidth} * kHeight * 3), kWidth, kHeight};
  // 6000 is the floats in one row (2000 × 3), so the pattern shifts by one step per row; it must
  // follow kWidth. Values run from 0.1 to just under 0.7.
  for (std::size_t i = 0; i < image.data.size(); ++i) image.data[i] = 0.1f + 0.6f * float((i * 7 + i / 6000) % 97) / 97.0f;
  return image;
}

// An ellipse with a soft edge: 1 up to half the radii (300 pixels across, 250 down), then falling
// to 0 at one and a half times them. At x = 1600 on the centre row the distance is 1, which gives
// 0.5.
engine::FloatGrid soft_mask(float centre_y) {
  engine::FloatGrid mask(kHeight, kWidth);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      mask.at(y, x) = std::min(std::max(1.5f - std::hypot((float(x) - 1000.0f) / 600.0f, (float(y) - centre_y) / 500.0f), 0.0f), 1.0f);
  return mask;
}

}  // namespace

int main() {
  bench::Verdicts verdicts;
  if (!bench::start_gpu_bench(kWidth, kHeight, verdicts)) return verdicts.finish_without_goals();
  const std::vector<engine::RetouchFace> faces = three_faces();
  report("face_protect_mask, 3 faces", [&] { (void)engine::face_protect_mask(faces, kWidth, kHeight); },
         [&] { (void)engine::face_protect_mask(faces, kWidth, kHeight); });

  const engine::AlignedFaceMasks face = aligned_masks(faces[0]);
  const std::vector<uint64_t> classes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  report("expand_mask_batch, classes 1-13", [&] { (void)engine::expand_mask_batch(face, classes, kWidth, kHeight); },
         [&] { (void)engine::expand_mask_batch(face, classes, kWidth, kHeight); });

  const std::vector<engine::PushPt> points = push_points();
  report("push-point field, 36 points", [&] { (void)engine::gpu_face_warp_fields(kWidth, kHeight, points, nullptr); },
         [&] { (void)engine::gpu_face_warp_fields(kWidth, kHeight, points, nullptr); });
  const std::vector<engine::Band> bands = {{-150, -90, -20, 40, 6.0f}, {20, 80, 150, 220, -5.0f}, {180, 220, 260, 300, 3.0f}};
  const engine::BandStretchParams bp = band_params();
  // The CPU road is a function of its own here, given the same bands and parameters.
  report("band field, 3 bands", [&] { (void)engine::gpu_band_stretch(bands, bp); },
         [&] { (void)engine::band_stretch_field(bands, bp); });

  const engine::FbbrPrecompute precompute = body_precompute();
  const engine::BodyPose pose = body_pose();
  // Computed once ahead of the timing, so the body flow's figures leave the mask's cost out.
  const engine::FloatGrid protect = *engine::face_protect_mask(faces, kWidth, kHeight);
  const engine::BodySlimming every{0.8f, 0.6f, 0.7f, 0.9f};
  report("fused body flow, every slimming", [&] { (void)engine::gpu_fused_body_flow(precompute, pose, every, &protect, 0.8f); },
         [&] { (void)engine::gpu_fused_body_flow(precompute, pose, every, &protect, 0.8f); });

  const engine::WorkingRgb image = skin_image();
  const engine::FloatGrid skin = soft_mask(500.0f);
  const engine::FloatGrid body = soft_mask(1000.0f);
  const engine::SkinUnifyParams unify{150.0f, 0.8f, 1.4f, 20.0f, 150.0f, 0.7f, 0};
  const engine::StageBValues values{0.6f, 0.15f, 0.4f, -0.3f};
  report("skin colour pass with unification",
         [&] { (void)engine::gpu_stage_b_read_back(image, skin, body, values, unify); },
         [&] {
           // Each step takes the previous step's output, so the CPU road makes four passes over
           // the image where the GPU road makes one call. Both read the same values and unify,
           // which keeps the work comparable.
           engine::WorkingRgb out = engine::brighten_skin(image, skin, values.brightness_degree);
           out = engine::whiten_skin(out, skin, values.whitening_degree);
           // Unification alone is weighted by the body mask, centred 500 rows below the skin mask;
           // the two overlap.
           out = engine::apply_body_skin_tone(out, body, unify);
           (void)engine::par_map_working_rgb(out, skin, values.temperature, values.tint);
         });
  return verdicts.finish_without_goals();
}
