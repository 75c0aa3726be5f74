// Full-resolution brush inpainting of a 24 MP JPEG (6000 × 4000, a stroke across it) with the LaMa model a fresh
// install has, written as a JPEG at quality 98. The model always sees 512 × 512, so the image steps dominate:
// decode, mask, dilation, two Lanczos3 resizes, feathered blend, encode. Peer: `vips resize` of the photo to
// 512 × 512 and back to full size (the two Lanczos3 resizes each run does, with its decode and encode).
// Limit: 2.5× the peer.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "inpaint/inpaint_bridge_functions.h"
#include "support/bench_installed_engine_models.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kRounds = 3;
constexpr double kLimit = 2.5;

// Both resizes of one peer run, in milliseconds.
std::optional<double> vips_round_trip_ms(const bench::TempDir& folder, const std::string& photo) {
  const std::string small = folder.path("small.v");
  const auto down = bench::run_timed_ms({.args = {"vips", "resize", photo, small, std::to_string(512.0 / kWidth),
                                                  "--vscale", std::to_string(512.0 / kHeight), "--kernel", "lanczos3"}},
                                        kRounds);
  const auto up = bench::run_timed_ms({.args = {"vips", "resize", small, folder.path("vips.jpg") + "[Q=98]",
                                                std::to_string(kWidth / 512.0), "--vscale",
                                                std::to_string(kHeight / 512.0), "--kernel", "lanczos3"}},
                                      kRounds);
  if (!down || !up) return std::nullopt;
  return bench::figures_of(*down).low + bench::figures_of(*up).low;
}

}  // namespace

int main() {
  const bench::TempDir folder("bench_inpaint");
  auto jpeg = engine::encode_jpeg_turbo(bench::detailed_photo(kWidth, kHeight, 4), 0, 95);
  if (!jpeg) throw std::runtime_error("encode");
  const std::string photo = folder.write("photo.jpg", *jpeg);
  bench::load_installed_models_or_exit({bench::kInstalledLamaInpaint});
  std::vector<float> points;
  for (int i = 0; i <= 20; ++i) points.insert(points.end(), {500.0f + i * 250.0f, 1500.0f + (i % 4) * 200.0f});
  const std::vector<bridge::InpaintStroke> strokes = {{points, 60, false}};
  const std::string output = folder.path("out.jpg");
  const bench::BestAndMedian ours = bench::time_rounds_ms(kRounds, [&] {
    auto done = engine::inpaint_image(photo, strokes, output, 98);
    if (!done) throw std::runtime_error(done.error().text());
  });
  std::printf("full-resolution inpaint of a %ux%u JPEG: best %.0f ms, median %.0f ms\n", kWidth, kHeight, ours.best,
              ours.median);
  const auto peer = vips_round_trip_ms(folder, photo);
  bench::Verdicts verdicts;
  if (!peer) {
    verdicts.not_measured("inpaint / vips round trip", "vips is not available (scripts/bench.sh installs it)");
    return verdicts.finish();
  }
  std::printf("  vips resize to 512x512 and back (lanczos3, Q=98): best %.0f ms\n", *peer);
  verdicts.at_most("inpaint / vips round trip, best", ours.best / *peer, kLimit, "x");
  return verdicts.finish();
}
