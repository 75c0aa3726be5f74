// Face re-animation, on the contract LivePortrait models:
//  - The preview-base warm-up (bridge function 91) of a 6000 × 4000 JPEG, which the size rule decodes at the
//    DCT scale 1/2. Peer: `tjbench <file> -rgb -scale 1/2` in the same run (and, beside it, the same TurboJPEG
//    decode in this process). Limit: within 1.3×; a cache hit under 1 % of the decode.
//  - One expression step with warm motion and appearance caches (the output cache cleared): the work besides
//    the two model runs (crop warp, network input, content key, cache copies, paste) beside cv::warpAffine of the
//    512 crop, cv::resize to 256 and one memcpy of the 8 MiB feature volume. Limit: within 3×. The model share
//    of the step is reported. Each round runs the step, the model runs and the peer in turn, so that all three
//    see the same load; the rest of a step is its time less the model runs of the same round.
//  - Bridge function 71 on a 12000 × 8000 JPEG: the region path beside the whole-image path of the same pixels
//    (a copy whose name is not a JPEG's); the ratio is reported.
//
// It keeps the generated contract models: a fresh install has no re-animation models in .deps/public_models
// (scripts/setup.sh neither downloads nor fits them), so the stand-ins are the only ones there are to time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <tbb/task_arena.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "image/file_bytes.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "live_portrait/face_crop.h"
#include "live_portrait/lp_driving_keypoints.h"
#include "live_portrait/lp_feature_caches.h"
#include "live_portrait/lp_keypoints.h"
#include "live_portrait/lp_model_steps.h"
#include "live_portrait/paste.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/expression_edit.h"
#include "optimal_group_photo/fuse_replace_roi.h"
#include "optimal_group_photo/lp_face_render.h"
#include "optimal_group_photo/preview_base.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_tjbench.h"
#include "support/bench_verdicts.h"
#include "vexilo_test_paths.h"

namespace {

using Timing = bench::BestAndMedian;

constexpr int kRounds = 11;
constexpr int kFusionRounds = 3;
constexpr int kStepRounds = 21;
constexpr double kWarmLimit = 1.3;
constexpr double kHitShareLimit = 0.01;
constexpr double kStepLimit = 3.0;

Timing time_ms(int rounds, const std::function<void()>& body) {
  const Timing seconds = bench::time_rounds(rounds, body);
  return {seconds.best * 1e3, seconds.median * 1e3};
}

template <class T>
T must(T value, const char* what) {
  if (!value) {
    if constexpr (std::is_same_v<typename T::error_type, engine::EngineError>) {
      throw std::runtime_error(std::string(what) + ": " + value.error().text());
    } else {
      throw std::runtime_error(std::string(what));
    }
  }
  return value;
}

void verdict(const char* what, double own, double peer, double limit, bench::Verdicts& verdicts) {
  verdicts.at_most(std::string(what) + ", medians", own / peer, limit, "x");
}

// A face of the tests' drawn layout: eyes 40·s apart around (cx, cy − 20·s), mouth at (cx, cy + 40·s).
engine::DetectedFace bench_face(float cx, float cy, float s) {
  std::vector<engine::FacePoint> points(106);
  for (size_t i = 0; i < points.size(); ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / 106.0f;
    points[i] = {cx + s * 60.0f * std::cos(angle), cy + s * (5.0f + 70.0f * std::sin(angle))};
  }
  for (size_t i : {33, 35, 39, 40}) points[i] = {cx - 20 * s, cy - 20 * s};
  for (size_t i : {87, 89, 93, 94}) points[i] = {cx + 20 * s, cy - 20 * s};
  for (size_t i : {52, 61}) points[i] = {cx, cy + 40 * s};
  engine::DetectedFace face;
  face.box = {cx - 60 * s, cy - 70 * s, 120 * s, 150 * s};
  face.score = 0.9f;
  face.landmarks = bridge::FaceLandmark{{cx - 20 * s, cy - 20 * s}, {cx + 20 * s, cy - 20 * s}, {cx, cy + 10 * s},
                                        {cx - 15 * s, cy + 40 * s}, {cx + 15 * s, cy + 40 * s}, points};
  return face;
}

std::string write_jpeg(const bench::TempDir& folder, std::string_view name, const engine::Rgb8Image& image) {
  const auto jpeg = must(engine::encode_jpeg_turbo(image, 2, 92), "encode");
  return folder.write(name, *jpeg);
}

void preview_base_figures(const bench::TempDir& folder, bench::Verdicts& verdicts) {
  const std::string photo = write_jpeg(folder, "photo_6000.jpg", bench::detailed_photo(6000, 4000, 7));
  const Timing cold = time_ms(kRounds, [&] {
    engine::clear_preview_base_cache();
    must(engine::warm_preview_base(photo), "warm preview base");
  });
  must(engine::warm_preview_base(photo), "warm preview base");
  const Timing hit = time_ms(kRounds, [&] { must(engine::warm_preview_base(photo), "warm preview base"); });

  const auto bytes = must(engine::read_jpeg_payload(photo), "read");
  const auto decompressor = must(engine::TjHandle::decompressor(), "decompressor");
  const auto header = must(engine::read_jpeg_header(*decompressor, *bytes), "header");
  const Timing in_process =
      time_ms(kRounds, [&] { must(engine::decode_rgb8_scaled(*decompressor, *bytes, *header, 2), "half decode"); });

  std::printf("\nPreview base (bridge 91) of a 6000x4000 JPEG, decoded at 1/2 to 3000x2000\n");
  std::printf("  warm, cache cleared                   best %8.2f ms  median %8.2f ms\n", cold.best, cold.median);
  std::printf("  warm, cache hit                       best %8.3f ms  median %8.3f ms\n", hit.best, hit.median);
  std::printf("  TurboJPEG 1/2 decode in this process  best %8.2f ms  median %8.2f ms\n", in_process.best,
              in_process.median);
  const auto tj = bench::tjbench_ms(folder, photo, "1/2");
  if (tj) {
    std::printf("  tjbench -scale 1/2                    %8.2f ms\n", *tj);
    verdict("warm-up beside tjbench", cold.median, *tj, kWarmLimit, verdicts);
  } else {
    verdicts.not_measured("warm-up beside tjbench", "tjbench is not installed (scripts/setup.sh --with-bench-tools)");
  }
  verdict("warm-up beside the in-process decode", cold.median, in_process.median, kWarmLimit, verdicts);
  verdicts.below("cache hit share of the decode, medians", 100 * hit.median / cold.median, 100 * kHitShareLimit, "%");
}

// The two model runs of one step on the step's own keypoints and volume.
std::function<void()> model_runs(engine::LivePortraitModel& pack, const engine::LpFaceInput& input,
                                 const engine::ExpressionControls& controls) {
  const auto motion = must(engine::lp_motion_cached(*pack.part(engine::LivePortraitPart::motion_extractor),
                                                    input.net_input, input.key),
                           "motion");
  const auto angles = must(engine::lp_motion_angles(*motion), "angles");
  const engine::HeadAngles turned = engine::expression_angles(*angles, controls);
  auto driving = must(engine::lp_expression_driving_keypoints(
                          *motion, engine::expression_offsets(controls),
                          engine::lp_rotation_matrix(turned.pitch, turned.yaw, turned.roll)),
                      "driving");
  auto source = must(engine::lp_transform_keypoints(*motion), "source");
  auto volume = must(engine::lp_appearance_cached(*pack.part(engine::LivePortraitPart::appearance_feature_extractor),
                                                  input.net_input, input.key),
                     "appearance");
  return [&pack, driving = std::move(*driving), source = std::move(*source), volume = std::move(*volume)] {
    must(engine::lp_stitch_keypoints(*pack.part(engine::LivePortraitPart::stitching), source, driving), "stitching");
    must(engine::lp_generate_face(*pack.part(engine::LivePortraitPart::generator), *volume, driving, source),
         "generator");
  };
}

// cv::warpAffine of the 512 crop, cv::resize to 256 and one memcpy of a feature volume, over buffers that
// the three parts share and keep from run to run.
struct OpencvPeer {
  std::function<void()> warp, resize, copy;
  void operator()() const {
    warp();
    resize();
    copy();
  }
};

OpencvPeer opencv_peer(const engine::Rgb8Image& image, const engine::Matrix3& to_crop) {
  struct Buffers {
    cv::Mat photo, m, crop, small;
    std::vector<float> volume, copy;
  };
  auto b = std::make_shared<Buffers>();
  b->photo = cv::Mat(static_cast<int>(image.height), static_cast<int>(image.width), CV_8UC3,
                     const_cast<uint8_t*>(image.pixels.data()));
  b->m = (cv::Mat_<double>(2, 3) << to_crop[0], to_crop[1], to_crop[2], to_crop[3], to_crop[4], to_crop[5]);
  b->volume.assign(engine::kLpVolumeValues, 0.5f);
  b->copy.assign(engine::kLpVolumeValues, 0.0f);
  return {[b] { cv::warpAffine(b->photo, b->crop, b->m, cv::Size(512, 512), cv::INTER_LINEAR, cv::BORDER_CONSTANT); },
          [b] { cv::resize(b->crop, b->small, cv::Size(256, 256), 0, 0, cv::INTER_CUBIC); },
          [b] { std::memcpy(b->copy.data(), b->volume.data(), b->volume.size() * sizeof(float)); }};
}

// Milliseconds of each body in each round, the bodies run in turn within a round so that all of them see the
// same load on a busy machine; one warm-up run of each first.
std::vector<std::vector<double>> interleaved_ms(int rounds, const std::vector<std::function<void()>>& bodies) {
  for (const auto& body : bodies) body();
  std::vector<std::vector<double>> ms(bodies.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < bodies.size(); ++i) ms[i].push_back(bench::run_seconds(1, bodies[i]).front() * 1e3);
  }
  return ms;
}

// Each piece of the step on its own, so that a slow piece shows beside its share of the step.
void substep_figures(const engine::Rgb8Image& image, const engine::LpFaceInput& input,
                     engine::LivePortraitModel& pack) {
  const engine::Matrix3& m = input.crop.to_crop;
  const engine::FacePoint centre = engine::map_point_projective(input.crop.to_photo, {256, 256});
  const float side = 512.0f / std::hypot(m[0], m[1]);
  const float angle = std::atan2(m[1], m[0]);
  const engine::AffineMatrix to_crop = engine::affine_rows(m);
  const engine::PasteRoi roi =
      engine::paste_roi_bounds(engine::affine_rows(input.crop.to_photo), image.width, image.height, 2.0f);
  const auto x = static_cast<int32_t>(roi.x);
  const auto y = static_cast<int32_t>(roi.y);
  const engine::RoiMask mask = engine::warp_mask_template_to_roi(x, y, roi.width, roi.height, to_crop);
  const engine::Rgb8Image face_image{512, 512, std::vector<uint8_t>(512 * 512 * 3, 128)};
  engine::LpArray face_array{{1, 3, 512, 512}, std::vector<float>(engine::kLpFaceValues)};
  for (size_t i = 0; i < face_array.values.size(); ++i) {  // fractions of no pattern, as a network gives
    face_array.values[i] = static_cast<float>((i * 7919) % 1000) / 999.0f;
  }
  std::vector<float> coverage(size_t{roi.width} * roi.height);
  const engine::Rgb8Image warped =
      engine::warp_large_face_to_paste_roi(face_image, x, y, roi.width, roi.height, to_crop, coverage);
  engine::SessionSlotCell& motion_slot = *pack.part(engine::LivePortraitPart::motion_extractor);
  engine::SessionSlotCell& appearance_slot = *pack.part(engine::LivePortraitPart::appearance_feature_extractor);
  const OpencvPeer peer = opencv_peer(image, m);

  const std::vector<std::pair<const char*, std::function<void()>>> pieces{
      {"crop warp", [&] { must(engine::lp_crop_matrix(image, centre, side, 512, angle), "crop"); }},
      {"network input", [&] { engine::lp_net_input(input.crop.crop); }},
      {"content key", [&] { engine::lp_image_cache_key(input.crop.crop); }},
      {"motion cache hit", [&] { must(engine::lp_motion_cached(motion_slot, input.net_input, input.key), "motion"); }},
      {"appearance cache hit",
       [&] { must(engine::lp_appearance_cached(appearance_slot, input.net_input, input.key), "appearance"); }},
      {"generator output to RGB", [&] { engine::lp_output_to_rgb(face_array); }},
      {"mask template warp", [&] { engine::warp_mask_template_to_roi(x, y, roi.width, roi.height, to_crop); }},
      {"face warp, sharpen, blend + copy",
       [&] { engine::paste_face_into_photo(face_image, image, to_crop, mask, roi, 0.2f); }},
      {"  face warp into the rectangle",
       [&] { engine::warp_large_face_to_paste_roi(face_image, x, y, roi.width, roi.height, to_crop, coverage); }},
      {"  sharpen",
       [&] {
         engine::Rgb8Image sharpened = warped;
         engine::sharpen_face_roi(sharpened, roi.width, roi.height, mask, 0.2f);
       }},
      {"  copy of the preview", [&] { engine::copy_rgb8(image); }},
      {"peer: warpAffine", peer.warp},
      {"peer: resize", peer.resize},
      {"peer: memcpy", peer.copy},
  };
  std::printf("  sub-steps, each timed alone (paste rectangle %ux%u):\n", roi.width, roi.height);
  for (const auto& [name, body] : pieces) {
    std::printf("    %-36s median %8.3f ms\n", name, time_ms(kRounds, body).median);
  }
}

void expression_step_figures(const bench::TempDir& folder, bench::Verdicts& verdicts) {
  const std::string photo = write_jpeg(folder, "group_6000.jpg", bench::detailed_photo(6000, 4000, 11));
  const engine::DetectedFace face = bench_face(2600, 1800, 2.0f);  // 240 x 300 pixels, a group photo face
  const auto base = must(engine::load_expression_edit_base(photo, face), "base");
  engine::ExpressionControls controls;
  controls.smile = 1;
  controls.crop_factor = 2.3f;
  const auto step = [&] {
    engine::clear_expr_edit_output_cache();
    must(engine::expression_edit_face(photo, base->face, base->image, base->crop_points, 0.2f, controls), "edit");
  };
  step();

  auto pack = engine::get_loaded_model_as<engine::ModelKind::live_portrait>(engine::kLivePortraitModelId);
  const engine::FaceAnchor anchor =
      engine::face_anchor_from_landmarks(base->crop_points.crop_points(), 2.3f, engine::kFaceCropVerticalShift);
  const auto input = must(
      engine::lp_face_input(base->image, {anchor.centre_x, anchor.centre_y}, anchor.width, anchor.angle), "input");
  const auto rounds = interleaved_ms(kStepRounds, {step, model_runs(*pack, *input, controls),
                                                   opencv_peer(base->image, input->crop.to_crop)});
  std::vector<double> rest_ms;
  for (int round = 0; round < kStepRounds; ++round) rest_ms.push_back(rounds[0][round] - rounds[1][round]);
  const bench::Figures whole = bench::figures_of(rounds[0]);
  const bench::Figures models = bench::figures_of(rounds[1]);
  const bench::Figures peer = bench::figures_of(rounds[2]);
  const bench::Figures besides = bench::figures_of(rest_ms);
  const std::string key_text = engine::expr_edit_output_key(photo, base->face, base->image, controls, 0.2f);
  const Timing key = time_ms(kRounds, [&] {
    must(engine::lp_face_input(base->image, {anchor.centre_x, anchor.centre_y}, anchor.width, anchor.angle), "input");
  });
  const Timing hits = time_ms(kRounds, [&] {
    must(engine::lp_motion_cached(*pack->part(engine::LivePortraitPart::motion_extractor), input->net_input, input->key),
         "motion");
    must(engine::lp_appearance_cached(*pack->part(engine::LivePortraitPart::appearance_feature_extractor),
                                      input->net_input, input->key),
         "appearance");
  });
  const engine::Rgb8Image face_image{512, 512, std::vector<uint8_t>(512 * 512 * 3, 128)};
  const Timing paste =
      time_ms(kRounds, [&] { engine::lp_paste_generated_face(face_image, base->image, input->crop, 0.2f); });
  const Timing output_key = time_ms(
      kRounds, [&] { engine::expr_edit_output_key(photo, base->face, base->image, controls, 0.2f); });

  std::printf("\nExpression step on a %ux%u preview, motion and appearance cached; %d rounds, each running the step,\n"
              "the two model runs and the OpenCV peer in turn (%d TBB threads, %d OpenCV threads)\n",
              base->image.width, base->image.height, kStepRounds,
              tbb::this_task_arena::max_concurrency(), cv::getNumThreads());
  bench::print_figures("  whole step", whole);
  bench::print_figures("  stitching + generator runs", models);
  std::printf("    model share of the step: %.0f %%\n", 100 * models.median / whole.median);
  bench::print_figures("  the rest of the step (step - models, per round)", besides);
  bench::print_figures("  warpAffine 512 + resize 256 + memcpy 8 MiB", peer);
  std::printf("  parts of the rest, each timed alone:\n");
  std::printf("    crop warp + network input + key     median %8.2f ms\n", key.median);
  std::printf("    motion + appearance cache hits      median %8.2f ms\n", hits.median);
  std::printf("    paste into the preview              median %8.2f ms\n", paste.median);
  std::printf("    output-cache key (%zu chars)       median %8.2f ms\n", key_text.size(), output_key.median);
  substep_figures(base->image, *input, *pack);
  verdict("work besides the models beside OpenCV", besides.median, peer.median, kStepLimit, verdicts);
}

void region_fusion_figures(const bench::TempDir& folder) {
  const engine::DetectedFace face = bench_face(7000, 3000, 3.0f);  // 360 x 450 pixels
  const std::string base = write_jpeg(folder, "huge.jpg", bench::detailed_photo(12000, 8000, 3));
  const std::string whole = folder.path("huge_copy.jpe");
  std::filesystem::copy_file(base, whole);
  const std::string donor = write_jpeg(folder, "donor.jpg", bench::detailed_photo(1200, 900, 5));
  const engine::DetectedFace donor_face = bench_face(600, 420, 2.0f);
  const std::string out = folder.path("out.jpg");
  const Timing region = time_ms(kFusionRounds, [&] {
    must(engine::compose_single_face_to_jpeg(base, donor, out, face, donor_face, 0, 92), "region fusion");
  });
  const Timing full = time_ms(kFusionRounds, [&] {
    must(engine::compose_single_face_to_jpeg(whole, donor, out, face, donor_face, 0, 92), "whole fusion");
  });
  std::printf("\nBridge 71 on a 12000x8000 JPEG, written at full size, quality 92\n");
  std::printf("  region path                           best %8.1f ms  median %8.1f ms\n", region.best, region.median);
  std::printf("  whole-image path                      best %8.1f ms  median %8.1f ms\n", full.best, full.median);
  std::printf("  region / whole: %.2f\n", region.median / full.median);
}

}  // namespace

// An optional argument names the one part to run: preview, expression or region.
int main(int argc, char** argv) {
  try {
    const std::string only = argc > 1 ? argv[1] : "";
    const std::string models = vexilo::test_path("VEXILO_BENCH_MODELS_DIR");
    must(engine::load_model_by_id("live_portrait", models + "/live_portrait/stitching.onnx", ""), "load pack");
    const bench::TempDir folder("bench_live_portrait");
    bench::Verdicts verdicts;
    if (only.empty() || only == "preview") preview_base_figures(folder, verdicts);
    if (only.empty() || only == "expression") expression_step_figures(folder, verdicts);
    if (only.empty() || only == "region") region_fusion_figures(folder);
    return verdicts.finish();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_live_portrait: %s\n", error.what());
    return 1;
  }
}
