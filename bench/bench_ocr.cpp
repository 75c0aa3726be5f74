// Text recognition of a 1600 × 1200 photo with two text lines on a lane engine of the real PP-OCR models:
// milliseconds per photo, and the share of our own pre- and post-processing (padding, resizing, tensors, DB
// post-processing, crops, CTC decoding, worker threads) beside the bare network runs on the same tensors.
// Goal: under 10 % of the total.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <array>
#include <thread>

#include "text_recognition/ocr_functions.h"
#include "text_recognition/ocr_lanes.h"
#include "text_recognition/ocr_tensors.h"
#include "text_recognition/rotate_crop.h"
#include "text_recognition/ocr_run_image.h"
#include "text_recognition/ocr_scale.h"
#include "text_recognition/text_photo_renderer.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "vexilo_test_paths.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms_since;
// The loop in main makes one round more than this, and the times of its first round are dropped.
constexpr int kRounds = 10;

}  // namespace

int main() {
  using namespace engine;
  bench::Verdicts verdicts;
  // The early exits all go through here: the figure is entered as not measured, with its reason,
  // and finish() still gives main its return value.
  const auto unmeasured = [&verdicts](const std::string& why) {
    verdicts.not_measured("our pre/post-processing share of the run", why);
    return verdicts.finish();
  };
  const std::string models = vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/models/paddle_ocr/";
  // Only this one file is looked for, so that a bare checkout gets a hint at the setup script.
  // Whatever else stops the loading is reported from load_ocr's own error below.
  if (!std::filesystem::exists(models + "ch_PP-OCRv5_det_server_infer.onnx")) {
    return unmeasured("no models under " + models + ": run scripts/setup.sh");
  }
  const auto loaded = load_ocr(models + "ch_PP-OCRv5_det_server_infer.onnx", models + "ch_PP-OCRv5_det_mobile_infer.onnx",
                               models + "ch_ppocr_mobile_v2.0_cls_infer.onnx", models + "ch_PP-OCRv5_rec_server_infer.onnx",
                               models + "ch_PP-OCRv5_rec_mobile_infer.onnx", "", "", "", "", "");
  if (!loaded) {
    return unmeasured("loadOcr failed: " + loaded.error().text());
  }
  // Taken once, before the rounds: the whole run and the bare network runs must use the same
  // engine, or their difference would not be our own processing.
  const auto engine = ocr_engine_guard(false)->front();
  const Rgb8Image photo = testing::render_text_photo(
      {.width = 1600, .height = 1200, .lines = {{"欢迎光临", 96, 500, 450}, {"主讲人：李娜", 80, 480, 750}},
       .rotation_degrees = -2, .blur_sigma = 1.0, .background = 250});

  std::vector<double> totals, bares;
  size_t boxes = 0;
  // Round 0 to round 10, eleven passes in all, over the same photo.
  for (int round = 0; round < kRounds + 1; ++round) {
    const auto start = Clock::now();
    const auto blocks = ocr_run_image(photo, *engine);
    const double total = ms_since(start);
    if (!blocks) {
      return unmeasured("run failed: " + blocks.error().text());
    }
    boxes = blocks->size();

    // The same tensors, prepared outside the clock, through the networks alone.
    const OcrImage padded = pad_for_ocr(photo);
    const OcrScaleParam scale = ocr_scale_for(photo.width, photo.height);
    const std::vector<float> detector_tensor = detector_input(padded, scale.dst_width, scale.dst_height);
    std::vector<std::pair<std::vector<float>, uint32_t>> recognizer_tensors;
    for (const auto& block : *blocks) {
      std::array<OcrPoint, 4> box;
      // The box points are in the photo's coordinates, but the crop is cut from the padded image,
      // so each point moves right and down by the padding. Without the shift the crops would miss
      // the text by that much, and the bare runs would time other tensors.
      for (size_t i = 0; i < 4; ++i) box[i] = {block.box_points[i].x + kOcrPadding, block.box_points[i].y + kOcrPadding};
      const OcrImage crop = rotate_crop(padded, box);
      const uint32_t width = recognizer_input_width(crop);
      // The width goes with its tensor because it is derived from the crop and the recognizer
      // needs it again in the timed part.
      recognizer_tensors.emplace_back(recognizer_input(crop, width), width);
    }
    // This clock covers one detector run and one recognizer run per text block, one after another
    // on the first recognizer. The results are dropped, since only the time counts.
    const auto bare_start = Clock::now();
    (void)engine->detector.lock()->probability_map(detector_tensor, scale);
    for (const auto& [tensor, width] : recognizer_tensors) {
      size_t steps = 0;
      (void)engine->recognizers.front()->lock()->class_probabilities(tensor, width, steps);
    }
    const double bare = ms_since(bare_start);
    // Skipped only here, after both measurements, so that round 0 warms up the whole run and the
    // bare runs alike.
    if (round == 0) continue;  // warm-up
    totals.push_back(total);
    bares.push_back(bare);
  }
  const double total = median(totals);
  const double bare = median(bares);
  std::printf("ocr 1600x1200, %zu text boxes, %u hardware threads, median of %d runs\n", boxes,
              std::thread::hardware_concurrency(), kRounds);
  std::printf("  whole run (ocr_run_image):   %8.1f ms per photo\n", total);
  std::printf("  bare network runs:           %8.1f ms\n", bare);
  // A difference of two medians, not a median of differences per round.
  std::printf("  our pre/post-processing:     %8.1f ms\n", total - bare);
  // The share is taken of the whole run: 200 ms in total with 185 ms bare gives 100 * 15 / 200 =
  // 7.5 %, which is under the limit.
  verdicts.below("our pre/post-processing share of the run", 100.0 * (total - bare) / total, 10.0, "%");
  return verdicts.finish();
}
