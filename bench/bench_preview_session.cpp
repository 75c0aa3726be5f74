// The retouch preview's render and the full-resolution export, called as engine operations (not through the
// bridge: no argument decoding, no reply posting).
// 1. A grading-slider move on a 2000 × 1333 session: the whole render (lookup, grading, 8-bit conversion,
//    packing) beside the grading stage timed alone in the same run; limit 1.15×.
// 2. An unchanged request beside one 8-bit conversion of the cached image; limit 1.3×.
// 3. A neutral export of a 6000 × 4000 JPEG on the CPU beside `vips copy in.jpg out.jpg[Q=95,subsample_mode=off]`
//    of the same file (reported, no limit).
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "models/load_model.h"
#include "portrait_retouching/color_grading/grading_stage.h"
#include "portrait_retouching/orchestration/executor.h"
#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/service.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "vexilo_test_paths.h"

namespace {

constexpr int64_t kImageId = 1;
constexpr int kRounds = 7;
constexpr int kExportRounds = 3;
constexpr double kSliderLimit = 1.15;
constexpr double kUnchangedLimit = 1.3;

void open_plain_session(const engine::Rgb8Image& photo) {
  engine::PreviewSession session;
  session.context = engine::make_pipeline_context(engine::working_rgb_from_rgb8(photo), engine::RetouchInferenceCache{},
                                                  false);
  engine::lock_preview_sessions()->insert(kImageId, std::move(session));
}

engine::RetouchParams exposure_at(float exposure) {
  engine::RetouchParams params;
  params.exposure = exposure;
  params.contrast = 10.0f;
  params.vibrance = 15.0f;
  return params;
}

void render(const engine::RetouchParams& params) {
  if (!engine::update_preview(kImageId, params, false)) throw std::runtime_error("render failed");
}

const char* verdict(double ratio, double limit) { return ratio <= limit ? "met" : "NOT MET"; }

void bench_preview() {
  open_plain_session(bench::detailed_photo(2000, 1333, 3));
  render(exposure_at(0.3f));
  const engine::WorkingRgb cached = [] {
    auto sessions = engine::lock_preview_sessions();
    return *sessions->find(kImageId)->context.skin_output;
  }();
  const bench::BestAndMedian grading = bench::time_rounds_ms(kRounds, [&] {
    (void)engine::grade_preview_gpu_first(cached, exposure_at(0.35f));
  });
  float exposure = 0.3f;
  const bench::BestAndMedian slider = bench::time_rounds_ms(kRounds, [&] {
    exposure = exposure == 0.3f ? 0.35f : 0.3f;
    render(exposure_at(exposure));
  });
  const bench::BestAndMedian conversion = bench::time_rounds_ms(kRounds, [&] { (void)engine::working_rgb_to_rgb8(cached); });
  const bench::BestAndMedian unchanged = bench::time_rounds_ms(kRounds, [&] { render(exposure_at(exposure)); });
  const double slider_ratio = slider.best / grading.best;
  const double unchanged_ratio = unchanged.best / conversion.best;
  std::printf("2000x1333 session, engine operation, best / median of %d rounds\n", kRounds);
  std::printf("  grading stage alone:         %8.2f / %8.2f ms\n", grading.best, grading.median);
  std::printf("  grading-slider render:       %8.2f / %8.2f ms  %.2fx grading, limit %.2fx: %s\n", slider.best,
              slider.median, slider_ratio, kSliderLimit, verdict(slider_ratio, kSliderLimit));
  std::printf("  one 8-bit conversion:        %8.2f / %8.2f ms\n", conversion.best, conversion.median);
  std::printf("  unchanged request:           %8.2f / %8.2f ms  %.2fx conversion, limit %.2fx: %s\n", unchanged.best,
              unchanged.median, unchanged_ratio, kUnchangedLimit, verdict(unchanged_ratio, kUnchangedLimit));
  engine::release_all_preview_sessions();
}

void bench_export() {
  const auto loaded = engine::load_model_by_id(
      "portrait_generator", vexilo::test_path("VEXILO_BENCH_MODELS_DIR") + "/apbn/generator.onnx", "");
  if (!loaded) throw std::runtime_error(loaded.error().text());
  const bench::TempDir folder("vexilo_bench_export");
  const auto jpeg = engine::encode_jpeg_turbo(bench::detailed_photo(6000, 4000, 7), 2, 92.0f);
  if (!jpeg) throw std::runtime_error(jpeg.error().text());
  const std::string input = folder.write("in.jpg", *jpeg);
  engine::ExportRequest request;
  request.input_path = input;
  request.output_path = folder.path("out.jpg");
  const bench::BestAndMedian ours = bench::time_rounds_ms(kExportRounds, [&] {
    if (!engine::export_retouched_image(request)) throw std::runtime_error("export failed");
  });
  const bench::Command vips{.args = {"vips", "copy", input, folder.path("vips.jpg") + "[Q=95,subsample_mode=off]"}};
  std::vector<double> peer;
  for (int round = 0; round < kExportRounds; ++round) {
    const auto seconds = bench::run_timed(vips);
    if (!seconds) throw std::runtime_error("vips copy failed");
    peer.push_back(*seconds * 1e3);
  }
  std::printf("6000x4000 JPEG, neutral export on the CPU, best / median of %d rounds\n", kExportRounds);
  std::printf("  export_retouched_image:      %8.1f / %8.1f ms\n", ours.best, ours.median);
  std::printf("  vips copy (Q=95, 4:4:4):     %8.1f / %8.1f ms\n", *std::min_element(peer.begin(), peer.end()),
              bench::median(peer));
}

}  // namespace

int main() {
  bench_preview();
  bench_export();
  return 0;
}
