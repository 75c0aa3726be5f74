// Super resolution of a 3000 × 2000 JPEG at ×2 and ×4 with the generated contract models (nearest-neighbour
// enlargement, so the model's own cost is small and the pipeline's shows: bands, tiles, the ×4 model's
// overlapping 64 × 64 blocks, feathering, the JPEG at quality 98 and the EXIF copy). Peer: `vips resize` of the
// same file by the same factor with the nearest kernel, the same decode, enlargement and encode without a model.
// Limits: 3× the peer at ×2, 5× at ×4 (the ×4 blocks overlap).
//
// It keeps the generated contract models, not the ones a fresh install has, on purpose: its limits hold the
// pipeline around the model (bands, tiles, blocks, feathering, encode) to the peer's enlargement, which only a
// model of next to no cost leaves visible; the installed models' own runs are bench_public_models'.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "image/jpeg/jpeg_encode.h"
#include "models/load_model.h"
#include "super_resolution/super_resolution_bridge_functions.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "vexilo_test_paths.h"

namespace {

constexpr uint32_t kWidth = 3000;
constexpr uint32_t kHeight = 2000;
constexpr int kRounds = 3;

void load(const char* key) {
  const std::string path = vexilo::test_path("VEXILO_BENCH_SR_MODELS_DIR") + "/" + key;
  if (auto loaded = engine::load_model_by_id("super_resolution", path, key); !loaded) {
    throw std::runtime_error(loaded.error().text());
  }
}

void measure(const bench::TempDir& folder, const std::string& photo, uint32_t scale, double limit,
             bench::Verdicts& verdicts) {
  load(scale == 2 ? "real_esrgan/RealESRGAN_x2.onnx" : "real_esrgan/RealESRGAN_x4.onnx");
  const std::string output = folder.path("out.jpg");
  const bench::BestAndMedian ours = bench::time_rounds_ms(kRounds, [&] {
    auto done = engine::super_resolve_image(photo, output, scale, 98);
    if (!done) throw std::runtime_error(done.error().text());
  });
  std::printf("x%u super resolution of a %ux%u JPEG: best %.0f ms, median %.0f ms\n", scale, kWidth, kHeight,
              ours.best, ours.median);
  const auto peer = bench::run_timed_ms({.args = {"vips", "resize", photo, folder.path("vips.jpg") + "[Q=98]",
                                                  std::to_string(scale), "--kernel", "nearest"}},
                                        kRounds);
  const std::string goal = "x" + std::to_string(scale) + " super resolution / vips resize, best";
  if (!peer) {
    verdicts.not_measured(goal, "vips is not available (scripts/bench.sh installs it)");
    return;
  }
  const double best_peer = bench::figures_of(*peer).low;
  std::printf("  vips resize x%u --kernel nearest, Q=98: best %.0f ms\n", scale, best_peer);
  verdicts.at_most(goal, ours.best / best_peer, limit, "x");
}

}  // namespace

int main() {
  const bench::TempDir folder("bench_super_resolution");
  auto jpeg = engine::encode_jpeg_turbo(bench::detailed_photo(kWidth, kHeight, 3), 0, 95);
  if (!jpeg) throw std::runtime_error("encode");
  const std::string photo = folder.write("photo.jpg", *jpeg);
  bench::Verdicts verdicts;
  measure(folder, photo, 2, 3.0, verdicts);
  measure(folder, photo, 4, 5.0, verdicts);
  return verdicts.finish();
}
