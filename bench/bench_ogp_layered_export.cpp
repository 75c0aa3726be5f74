// The layered exports of a group photo on a 6000 × 4000 JPEG with four direct replacements (faces carrying
// their 106 points, so no model runs), one AI patch and a stroke layer of every kind as the app draws them:
//  - the layered PSD export beside bridge 68's JPEG export of the same timeline in the same run, and the
//    writer's share of the PSD export (the file built and written from the composed layers). Limit: within 2×.
//  - the material pack of the same photo beside the same JPEG export. Limit: within 2×.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "image/jpeg/jpeg_encode.h"
#include "ogp_psd_write/writer.h"
#include "optimal_group_photo/compose/clear_compose_caches.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/compose/fusion_timeline.h"
#include "optimal_group_photo/layered_export/layered_export_common.h"
#include "optimal_group_photo/layered_export/layered_psd_export.h"
#include "optimal_group_photo/layered_export/material_pack_export.h"
#include "support/bench_must.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "support/lp_test_faces.h"

namespace {

using Timing = bench::BestAndMedian;

// Both the generated base photo and the canvas size handed to the PSD writer come from these two,
// so the writer's dimensions match the composed layers.
constexpr uint32_t kWidth = 6000, kHeight = 4000;
constexpr int kRounds = 3;
constexpr double kExportLimit = 2.0;

using bench::must;

// Face positions step across the photo at x = 900, 2300, 3700 and 5100, all inside the 6000-pixel
// width. The photo file has to be written first, because each operation is built from its path.
std::vector<engine::OgpReplaceOp> four_direct_replacements(const std::string& photo) {
  std::vector<engine::OgpReplaceOp> ops;
  for (int column = 0; column < 4; ++column) {
    ops.push_back(engine::testing::lp_self_direct_replace(
        photo, engine::testing::lp_drawn_face(900.0f + 1400.0f * column, 1400.0f, 2.0f)));
  }
  return ops;
}

// The step carries the patch as a file path, not as pixels, so the folder must outlive every
// export that uses the step.
engine::OgpFusionComposeStep patch_step(const bench::TempDir& folder) {
  const engine::Rgb8Image patch = bench::detailed_photo(600, 400, 7);
  engine::OgpFusionComposeStep step;
  step.kind = engine::kComposeStepAiPatch;
  step.patch_path = folder.write("patch.jpg", must(engine::encode_jpeg_turbo(patch, 2, 92), "encode patch"));
  // The 600 and 400 here repeat the size of the patch picture generated above; change them
  // together.
  step.crop_context = {2500, 2800, 600, 400, 2550, 2850, 500, 300, 1, 600, 400, 0, 0};
  return step;
}

// Three stroke layers across the lower half, each a band of half-transparent paint.
std::vector<bridge::OgpPsdStrokeLayer> stroke_layers_of_every_kind() {
  std::vector<bridge::OgpPsdStrokeLayer> layers;
  uint32_t top = 2600;
  // The bands start at rows 2600, 3000 and 3400 and are 300 high, so they never overlap and the
  // last ends at row 3700, inside the 4000-row canvas.
  for (const char* name : {"仿制图章", "橡皮擦", "模糊"}) {
    bridge::OgpPsdStrokeLayer layer{name, 300, top, 5600, 300, {}};
    // Every byte gets 160, alpha included, which is about 63% opacity. Widening the first factor
    // makes the whole product size_t: 5600 × 300 × 4 = 6,720,000 bytes a layer.
    layer.rgba.resize(size_t{layer.width} * layer.height * 4, 160);
    layers.push_back(std::move(layer));
    top += 400;
  }
  return layers;
}

// Inputs shared by all three exports, so their times compare like with like. The names pair with
// the operations by count, four of each, and the steps keep a fixed order: replacements at index
// 0, patch at index 1.
struct LayeredExportSetup {
  std::string photo;
  std::vector<engine::OgpReplaceOp> ops;
  std::vector<std::string> names{"甲", "乙", "丙", "丁"};
  std::vector<engine::OgpFusionComposeStep> steps;
  std::vector<bridge::OgpPsdStrokeLayer> stroke_layers = stroke_layers_of_every_kind();
};

// The baseline: its median is the divisor of both verdicts.
Timing jpeg_timeline_ms(const bench::TempDir& folder, const LayeredExportSetup& s) {
  const engine::ProgressSinkOf<bridge::ClusterProgress> unread(0);
  const std::string out = folder.path("timeline.jpg");
  return bench::time_rounds_ms(kRounds, [&] {
    must(engine::compose_fusion_timeline_export_to_jpeg_with_progress(s.photo, s.steps, out, 0, 95, unread), "68");
  });
}

void psd_figures(bench::Verdicts& verdicts, const bench::TempDir& folder, const LayeredExportSetup& s, const Timing& jpeg) {
  const std::string out = folder.path("layers.psd");
  const engine::LayeredPsdRequest request{s.photo, s.ops.size(), s.names, out, 0, s.stroke_layers, s.steps};
  const auto fusion = engine::replace_op_fusion();
  const Timing psd = bench::time_rounds_ms(kRounds, [&] {
    must(engine::export_layered_psd(request, [](double) {}, fusion), "76");
  });
  // Composed once outside the timed rounds, so the writer's figure holds only building the file
  // and writing it.
  const auto content = must(engine::compose_layered_psd(request, [](double) {}, fusion), "compose");
  const Timing writer = bench::time_rounds_ms(kRounds, [&] {
    auto file = ogp_psd::build_layered_psd(kWidth, kHeight, content.layers, content.composite.pixels);
    if (!file) throw std::runtime_error(file.error());
    must(engine::write_whole_export_file(out, *file), "write");
  });
  std::printf("\nLayered PSD, four direct replacements, one AI patch, 3 stroke layers, %ux%u\n", kWidth, kHeight);
  std::printf("  PSD export (76)                       best %8.1f ms  median %8.1f ms\n", psd.best, psd.median);
  std::printf("  JPEG timeline export (68), Q95        best %8.1f ms  median %8.1f ms\n", jpeg.best, jpeg.median);
  // Judged on medians: 900 ms against 500 ms would give 1.8x, within the limit of 2.
  verdicts.at_most("PSD export / JPEG export (median)", psd.median / jpeg.median, kExportLimit, "x");
  // The share divides two separately timed medians; 300 ms of a 1200 ms export prints as 25%.
  std::printf("  writer (build + write, %zu layers)    best %8.1f ms  median %8.1f ms, %.0f%% of the export\n",
              content.layers.size(), writer.best, writer.median, 100.0 * writer.median / psd.median);
}

void pack_figures(bench::Verdicts& verdicts, const bench::TempDir& folder, const LayeredExportSetup& s, const Timing& jpeg) {
  // The pack takes the patch as an edit beside the operations rather than as a step, so it is read
  // back from index 1; the setup must hold both steps by then.
  const std::vector<bridge::OgpAiInpaintPriorEdit> edits{{s.steps[1].patch_path, s.steps[1].crop_context}};
  const std::string out = folder.path("pack");
  const engine::MaterialPackRequest request{s.photo, s.ops, s.names, out, 0, edits, {}};
  const auto fusion = engine::replace_op_fusion();
  const Timing pack = bench::time_rounds_ms(kRounds, [&] {
    must(engine::export_material_pack(request, [](double) {}, fusion), "74");
  });
  std::printf("\nMaterial pack of the same photo\n");
  std::printf("  pack export (74)                      best %8.1f ms  median %8.1f ms\n", pack.best, pack.median);
  verdicts.at_most("material pack / JPEG export (median)", pack.median / jpeg.median, kExportLimit, "x");
}

}  // namespace

int main() {
  // Declared outside the try block so that verdicts reached before an exception still count at the
  // end.
  bench::Verdicts verdicts;
  try {
    // Declared before the setup, so it is destroyed after it, and the paths stored there stay
    // valid throughout.
    const bench::TempDir folder("bench_ogp_layered_export");
    const engine::Rgb8Image pixels = bench::detailed_photo(kWidth, kHeight, 31);
    LayeredExportSetup setup;
    setup.photo = folder.write("base.jpg", must(engine::encode_jpeg_turbo(pixels, 2, 92), "encode"));
    setup.ops = four_direct_replacements(setup.photo);
    // The operations are copied into the first step, so they must be filled in before this line.
    setup.steps = {{engine::kComposeStepOps, setup.ops, "", {}}, patch_step(folder)};
    // Cleared once, ahead of the first timed export and not again between exports or rounds.
    // Reordering the three measurements could therefore change what each finds cached.
    engine::clear_optimal_group_photo_layer_cache();
    const Timing jpeg = jpeg_timeline_ms(folder, setup);
    psd_figures(verdicts, folder, setup, jpeg);
    pack_figures(verdicts, folder, setup, jpeg);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_ogp_layered_export: %s\n", error.what());
    // One entry stands for whatever stage threw, since the later measurements are skipped with it.
    verdicts.not_measured("the layered exports / JPEG export", error.what());
  }
  return verdicts.finish();
}
