// The group-photo timeline composition on a 6000 × 4000 JPEG with eight direct replacements (faces carrying
// their 106 points, so no model runs):
//  - Bridge 70 cold (preview base and layer caches emptied each round) beside `tjbench <file> -rgb -scale 1/2`,
//    the decode of the base at its preview scale, in the same run; the ratio is reported with the engine's stage
//    lines on stderr.
//  - Bridge 70 warm (the same timeline again) beside three memcpy passes of the 3000 × 2000 RGBA preview.
//    Limit: within 4×.
//  - Bridge 68 at full size, quality 95, beside `tjbench` encoding the same pixels at quality 95, 4:4:4, and
//    decoding them again. Limit: within 2×.
//  - The eight replacements on the shared pool beside the same eight one after another, each face taken from
//    a donor photo of its own as in a real group (limit: at least 4×), and, for reference, all eight taken
//    from one photo, whose single shared decode neither run can split.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "image/jpeg/jpeg_encode.h"
#include "live_portrait/packed_rgba.h"
#include "optimal_group_photo/compose/clear_compose_caches.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/compose/fusion_runners.h"
#include "optimal_group_photo/compose/fusion_timeline.h"
#include "optimal_group_photo/preview_base.h"
#include "support/bench_files.h"
#include "support/bench_must.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_tjbench.h"
#include "support/bench_verdicts.h"
#include "support/lp_test_faces.h"

namespace {

using Timing = bench::BestAndMedian;

constexpr uint32_t kWidth = 6000, kHeight = 4000;
constexpr int kRounds = 5;
constexpr double kWarmLimit = 4.0;
constexpr double kExportLimit = 2.0;
constexpr double kParallelLimit = 4.0;

using bench::must;

// Eight faces in two rows of four, each replaced by itself from the same photo.
std::vector<engine::OgpReplaceOp> eight_direct_replacements(const std::string& photo) {
  std::vector<engine::OgpReplaceOp> ops;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column) {
      engine::OgpReplaceOp op;
      op.donor_image_path = photo;
      op.target_face = engine::testing::lp_drawn_face(900.0f + 1400.0f * column, 1200.0f + 1600.0f * row, 2.0f);
      op.donor_face = op.target_face;
      op.fusion_mode = engine::kFusionModeLandmark;
      op.expression_weight = 1;
      op.face_sharpen_amount = 0.2f;
      op.crop_scale = 2.3f;
      ops.push_back(std::move(op));
    }
  }
  return ops;
}

std::vector<uint8_t> ppm_bytes(const engine::Rgb8Image& image) {
  const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), image.pixels.begin(), image.pixels.end());
  return out;
}

void preview_figures(bench::Verdicts& verdicts, const bench::TempDir& folder, const std::string& photo,
                     const std::vector<engine::OgpFusionComposeStep>& steps) {
  const engine::ProgressSinkOf<bridge::ClusterProgress> unread(0);
  const auto preview = [&] { must(engine::compose_fusion_timeline_preview_with_progress(photo, steps, unread), "70"); };
  const Timing cold = bench::time_rounds_ms(kRounds, [&] {
    engine::clear_optimal_group_photo_layer_cache();
    engine::clear_preview_base_cache();
    preview();
  });
  const auto tj = bench::tjbench_ms(folder, photo, "1/2");
  preview();
  const Timing warm = bench::time_rounds_ms(kRounds, preview);
  const size_t bytes = size_t{kWidth / 2} * (kHeight / 2) * 4;
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  const Timing copies = bench::time_rounds_ms(kRounds, [&] {
    for (int pass = 0; pass < 3; ++pass) std::memcpy(to.data(), from.data(), bytes);
  });
  std::printf("\nBridge 70, eight direct replacements on a %ux%u JPEG\n", kWidth, kHeight);
  std::printf("  cold                                  best %8.1f ms  median %8.1f ms\n", cold.best, cold.median);
  if (tj) {
    std::printf("  tjbench -rgb -scale 1/2               %8.1f ms a decode; cold / decode: %.1f\n", *tj,
                cold.median / *tj);
  } else {
    std::printf("  tjbench is not available (scripts/bench.sh installs it): no peer figure\n");
  }
  std::printf("  warm                                  best %8.1f ms  median %8.1f ms\n", warm.best, warm.median);
  std::printf("  3 memcpy of the 3000x2000 RGBA        best %8.1f ms  median %8.1f ms\n", copies.best, copies.median);
  verdicts.at_most("warm composition / memcpy (median)", warm.median / copies.median, kWarmLimit, "x");
}

void export_figures(bench::Verdicts& verdicts, const bench::TempDir& folder, const std::string& photo, const engine::Rgb8Image& pixels,
                    const std::vector<engine::OgpFusionComposeStep>& steps) {
  const engine::ProgressSinkOf<bridge::ClusterProgress> unread(0);
  const std::string out = folder.path("export.jpg");
  const Timing exported = bench::time_rounds_ms(kRounds, [&] {
    must(engine::compose_fusion_timeline_export_to_jpeg_with_progress(photo, steps, out, 0, 95, unread), "68");
  });
  const std::string ppm = folder.write("base.ppm", ppm_bytes(pixels));
  const auto tj = bench::tjbench_roundtrip_ms(folder, ppm, 95, "444");
  std::printf("\nBridge 68 at full size, quality 95\n");
  std::printf("  export                                best %8.1f ms  median %8.1f ms\n", exported.best,
              exported.median);
  if (tj) {
    std::printf("  tjbench encode + decode, Q95 4:4:4    %8.1f ms\n", *tj);
    verdicts.at_most("export / tjbench (median)", exported.median / *tj, kExportLimit, "x");
  } else {
    verdicts.not_measured("export / tjbench (median)", "tjbench is not available (scripts/bench.sh installs it)");
  }
}

// The same eight replacements, each face taken from a donor file of its own (copies of the photo).
std::vector<engine::OgpReplaceOp> with_a_donor_each(const bench::TempDir& folder, std::span<const uint8_t> jpeg,
                                                    std::vector<engine::OgpReplaceOp> ops) {
  for (size_t i = 0; i < ops.size(); ++i) {
    ops[i].donor_image_path = folder.write("donor_" + std::to_string(i) + ".jpg", jpeg);
  }
  return ops;
}

void parallel_figure(bench::Verdicts& verdicts, const char* title, const std::string& photo, const std::vector<engine::OgpReplaceOp>& ops,
                     const engine::Rgb8Image& pixels, bool limited) {
  const auto run = [&](engine::FusionBudgetLimits limits) {
    return [&, limits] {
      must(engine::fuse_export(engine::FuseExportRequest{pixels, ops, photo, {}, limits}, engine::replace_op_fusion()),
           "fuse_export");
    };
  };
  const Timing parallel = bench::time_rounds_ms(kRounds, run(engine::FusionBudgetLimits{}));
  const Timing serial = bench::time_rounds_ms(kRounds, run(engine::FusionBudgetLimits{0, 0}));
  std::printf("\nEight replacements at full size, %s\n", title);
  std::printf("  on the shared pool                    best %8.1f ms  median %8.1f ms\n", parallel.best,
              parallel.median);
  std::printf("  one after another                     best %8.1f ms  median %8.1f ms\n", serial.best, serial.median);
  if (limited) {
    verdicts.at_least("serial / parallel (median)", serial.median / parallel.median, kParallelLimit, "x");
  } else {
    std::printf("  serial / parallel: %.2f (for reference)\n", serial.median / parallel.median);
  }
}

void parallel_figures(bench::Verdicts& verdicts, const bench::TempDir& folder, const std::string& photo, std::span<const uint8_t> jpeg,
                      const std::vector<engine::OgpReplaceOp>& ops, const engine::Rgb8Image& pixels) {
  parallel_figure(verdicts, "a donor photo each", photo, with_a_donor_each(folder, jpeg, ops), pixels, true);
  parallel_figure(verdicts, "all from one donor photo", photo, ops, pixels, false);
}

}  // namespace

// An optional argument names the one part to run: preview, export or parallel.
int main(int argc, char** argv) {
  bench::Verdicts verdicts;
  try {
    const std::string only = argc > 1 ? argv[1] : "";
    const bench::TempDir folder("bench_ogp_compose");
    const engine::Rgb8Image pixels = bench::detailed_photo(kWidth, kHeight, 31);
    const std::vector<uint8_t> jpeg = must(engine::encode_jpeg_turbo(pixels, 2, 92), "encode");
    const std::string photo = folder.write("base.jpg", jpeg);
    const std::vector<engine::OgpReplaceOp> ops = eight_direct_replacements(photo);
    const std::vector<engine::OgpFusionComposeStep> steps{{engine::kComposeStepOps, ops, "", {}}};
    if (only.empty() || only == "preview") preview_figures(verdicts, folder, photo, steps);
    if (only.empty() || only == "export") export_figures(verdicts, folder, photo, pixels, steps);
    if (only.empty() || only == "parallel") parallel_figures(verdicts, folder, photo, jpeg, ops, pixels);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_ogp_compose: %s\n", error.what());
    verdicts.not_measured("the composition's figures", error.what());
  }
  return verdicts.finish();
}
