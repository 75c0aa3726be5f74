// The mask filters of the image layer on a 2000 × 1333 mask beside OpenCV filters of the same windows in the
// same program, both on their data-parallel pools:
//  - box_blur_mask 7 (radius 6, three passes) beside cv::blur 13 × 13 three times. Limit: within 2×.
//  - gaussian_blur_by_size 21 beside cv::GaussianBlur 21 × 21, sigma 3.5, replicated edges. Limit: within 2×.
//  - dilate_mask 15 beside cv::dilate with a 15 × 15 square. Limit: within 2×.
//  - gaussian_blur_mask 101 through the transform path beside its direct path. Limit: faster.
// Every call of ours returns a fresh grid, so each peer call writes a fresh cv::Mat too. Rounds alternate ours
// and the peer so that a change in the machine's load hits both; each line gives the medians and, in brackets,
// the best rounds.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "image/mask_utils.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kMaskRounds = 15;
constexpr std::size_t kMaskRows = 1333;
constexpr std::size_t kMaskCols = 2000;

struct MaskMillis {
  double median, best;
};

struct MaskPair {
  MaskMillis ours, peer;
};

MaskMillis mask_figures(std::vector<double> values) {
  const double best = *std::min_element(values.begin(), values.end());
  return {bench::median(std::move(values)), best};
}

// One warm-up of each, then rounds that run ours and the peer back to back.
MaskPair alternate_rounds(const std::function<void()>& ours, const std::function<void()>& peer) {
  ours();
  peer();
  std::vector<double> oursMs, peerMs;
  for (int round = 0; round < kMaskRounds; ++round) {
    auto start = bench::Clock::now();
    ours();
    oursMs.push_back(bench::ms_since(start));
    start = bench::Clock::now();
    peer();
    peerMs.push_back(bench::ms_since(start));
  }
  return {mask_figures(std::move(oursMs)), mask_figures(std::move(peerMs))};
}

void report_mask_pair(const char* what, const MaskPair& pair, double limit, bench::Verdicts& verdicts) {
  const double ratio = pair.ours.median / pair.peer.median;
  std::printf("%-38s %9.3f ms (%9.3f)  peer %9.3f ms (%9.3f)  ratio %5.2f (%5.2f) (median (best))\n", what,
              pair.ours.median, pair.ours.best, pair.peer.median, pair.peer.best, ratio,
              pair.ours.best / pair.peer.best);
  verdicts.at_most(std::string(what) + ", medians", ratio, limit, "x");
}

// A soft mask with blobs and edges, values in −0.1 … 1.1 like the masks the retouch stages filter.
engine::FloatGrid bench_mask() {
  engine::FloatGrid grid(kMaskRows, kMaskCols);
  std::uint32_t state = 12345;
  for (std::size_t y = 0; y < kMaskRows; ++y)
    for (std::size_t x = 0; x < kMaskCols; ++x) {
      state = state * 1664525u + 1013904223u;
      const float noise = static_cast<float>(state >> 8) / 16777216.0f * 0.2f - 0.1f;
      const bool blob = ((x / 150) + (y / 110)) % 3 == 0;
      grid.at(y, x) = (blob ? 1.0f : 0.0f) + noise;
    }
  return grid;
}

}  // namespace

int main() {
  const engine::FloatGrid grid = bench_mask();
  const cv::Mat plane(static_cast<int>(kMaskRows), static_cast<int>(kMaskCols), CV_32F,
                      const_cast<float*>(grid.values.data()));
  std::printf("mask filters on a %zu × %zu mask, %d OpenCV threads\n", kMaskCols, kMaskRows, cv::getNumThreads());
  bench::Verdicts verdicts;

  const MaskPair box = alternate_rounds([&] { (void)engine::box_blur_mask(grid, 7); },
                                        [&] {
                                          cv::Mat a, b, c;
                                          cv::blur(plane, a, {13, 13}, {-1, -1}, cv::BORDER_REPLICATE);
                                          cv::blur(a, b, {13, 13}, {-1, -1}, cv::BORDER_REPLICATE);
                                          cv::blur(b, c, {13, 13}, {-1, -1}, cv::BORDER_REPLICATE);
                                        });
  report_mask_pair("box_blur_mask 7 / 3 × cv::blur 13", box, 2.0, verdicts);

  const MaskPair gaussian = alternate_rounds([&] { (void)engine::gaussian_blur_by_size(grid, 21); },
                                             [&] {
                                               cv::Mat out;
                                               cv::GaussianBlur(plane, out, {21, 21}, 3.5, 3.5, cv::BORDER_REPLICATE);
                                             });
  report_mask_pair("gaussian_blur_by_size 21 / GaussianBlur", gaussian, 2.0, verdicts);

  const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, {15, 15});
  const MaskPair dilate = alternate_rounds([&] { (void)engine::dilate_mask(grid, 15); },
                                           [&] {
                                             cv::Mat out;
                                             cv::dilate(plane, out, square);
                                           });
  report_mask_pair("dilate_mask 15 / cv::dilate 15", dilate, 2.0, verdicts);

  const MaskPair transform =
      alternate_rounds([&] { (void)engine::gaussian_blur_mask_transform(grid, 101, 0.0f); },
                       [&] { (void)engine::gaussian_blur_mask_direct(grid, 101, 0.0f); });
  report_mask_pair("gaussian_blur_mask 101 transform / direct", transform, 1.0, verdicts);

  return verdicts.finish();
}
