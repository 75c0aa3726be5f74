// Portrait matting after the model run.
//  - Post-processing of a 2000 × 1500 cut-out (edge 0.5, two blur-fusion passes at windows 90 and 6, hair bleed)
//    beside cv::boxFilter over the same four planes (R, G, B, alpha) at the same two windows, replicated
//    edges. Goal: within 2×.
//  - The full-size export of a 24 MP photo on a radial background (composition, noise quantisation, JPEG 98;
//    the model run excluded) beside `vips copy` decoding and re-encoding the same JPEG at quality 98. Goal: 3×.
// The run fails when a goal is missed or its peer did not run.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "portrait_matting/composition.h"
#include "portrait_matting/matte_postprocess.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"
#include "support/bench_temp_dir.h"

namespace {

constexpr int kRounds = 5;

// A cut-out whose alpha ramps across an ellipse's edge, so erosion, fusion and bleed all have work.
engine::Rgba8Image soft_cutout(uint32_t width, uint32_t height, uint32_t seed) {
  const engine::Rgb8Image photo = bench::detailed_photo(width, height, seed);
  engine::Rgba8Image cutout{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t i = size_t{y} * width + x;
      const double dx = (x - width / 2.0) / (width * 0.3);
      const double dy = (y - height / 2.0) / (height * 0.4);
      const double edge = (1.0 - (dx * dx + dy * dy)) * 20.0;
      const double alpha = edge <= 0 ? 0 : (edge >= 1 ? 255 : edge * 255);
      std::copy_n(&photo.pixels[i * 3], 3, &cutout.pixels[i * 4]);
      cutout.pixels[i * 4 + 3] = static_cast<uint8_t>(alpha);
    }
  }
  return cutout;
}

void postprocess_beside_box_filter(bench::Verdicts& verdicts) {
  const engine::Rgba8Image cutout = soft_cutout(2000, 1500, 3);
  std::vector<cv::Mat> planes;
  cv::Mat interleaved(1500, 2000, CV_8UC4, const_cast<uint8_t*>(cutout.pixels.data()));
  cv::Mat as_float;
  interleaved.convertTo(as_float, CV_32FC4, 1.0 / 255);
  cv::split(as_float, planes);
  const auto [ours, peer] = bench::time_alternating_ms(
      kRounds, [&] { (void)engine::postprocess_matte(cutout, 0.5f); },
      [&] {
        for (const cv::Mat& plane : planes) {
          for (int k : {90, 6}) {
            cv::Mat out;
            cv::boxFilter(plane, out, -1, {k, k}, {-1, -1}, true, cv::BORDER_REPLICATE);
          }
        }
      });
  std::printf("post-processing of a 2000x1500 cut-out: best %.0f ms, median %.0f ms\n", ours.best, ours.median);
  std::printf("  cv::boxFilter over 4 planes at 90 and 6 (%d threads): best %.0f ms\n", cv::getNumThreads(), peer.best);
  verdicts.at_most("post-processing / cv::boxFilter (best)", ours.best / peer.best, 2.0, "x");
}

void export_beside_vips(const bench::TempDir& folder, bench::Verdicts& verdicts) {
  constexpr uint32_t kWidth = 6000;
  constexpr uint32_t kHeight = 4000;
  const engine::Rgba8Image cutout = soft_cutout(kWidth, kHeight, 5);
  auto source = engine::encode_jpeg_turbo(bench::detailed_photo(kWidth, kHeight, 5), 0, 95);
  if (!source) throw std::runtime_error("encode");
  const std::string photo = folder.write("photo.jpg", *source);
  bridge::MattingBackground radial;
  radial.r = 20, radial.g = 40, radial.b = 90, radial.r2 = 230, radial.g2 = 235, radial.b2 = 240;
  radial.gradient_center_x = 0.5f, radial.gradient_center_y = 0.45f, radial.gradient_radius = 0.7f;
  const engine::CompositionParams params{radial, {}, {}};
  const bench::BestAndMedian ours = bench::time_rounds_ms(3, [&] {
    const engine::Rgb8Image composed =
        engine::compose_on_background(cutout, engine::resolve_background(radial, false), params);
    auto jpeg = engine::encode_jpeg_turbo(composed, 0, 98);
    if (!jpeg) throw std::runtime_error(jpeg.error().text());
    folder.write("export.jpg", *jpeg);
  });
  std::printf("radial-background export of a %ux%u cut-out at Q98: best %.0f ms, median %.0f ms\n", kWidth, kHeight,
              ours.best, ours.median);
  const auto peer = bench::run_timed_ms({.args = {"vips", "copy", photo, folder.path("vips.jpg") + "[Q=98]"}}, 3);
  if (!peer) {
    verdicts.not_measured("radial-background export / vips copy",
                          "vips did not run: scripts/setup.sh --with-bench-tools installs libvips-tools");
    return;
  }
  const double peer_ms = bench::figures_of(*peer).low;
  std::printf("  vips copy (decode and re-encode at Q=98): best %.0f ms\n", peer_ms);
  verdicts.at_most("radial-background export / vips copy (best)", ours.best / peer_ms, 3.0, "x");
}

}  // namespace

int main() {
  const bench::TempDir folder("bench_portrait_matting");
  bench::Verdicts verdicts;
  postprocess_beside_box_filter(verdicts);
  export_beside_vips(folder, verdicts);
  return verdicts.finish();
}
