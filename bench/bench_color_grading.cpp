// The CPU colour grading of the retouch preview on a 2000 × 1333 image (the preview size), 8 threads:
// all controls neutral beside one memcpy of the float image (goal: at most 1.5×); each module alone and a typical
// look (exposure, contrast, highlights/shadows, a point curve, HSL, one wheel, sharpening, noise reduction) as
// multiples of that memcpy; the typical look on one thread (goal: 8 threads at least 4× faster). The run fails
// when a goal is missed.
// Peer: the `vips` command line on the same image saved as a float .v file, `colourspace` to Lab and back,
// then `sharpen`, at the same concurrency (VIPS_CONCURRENCY=8); its three commands' wall times are added. The
// typical look is given as a multiple of that chain's time (goal: at most 0.5×).
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "support/bench_grading_looks.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "support/bench_vips_grading.h"

namespace {

constexpr uint32_t kWidth = 2000;
constexpr uint32_t kHeight = 1333;
constexpr int kThreads = 8;
constexpr int kRounds = 7;
constexpr double kNeutralGoal = 1.5;
constexpr double kScalingGoal = 4.0;
constexpr double kVipsGoal = 0.5;  // the typical look beside the vips chain

struct ModuleCase {
  const char* name;
  std::function<void(engine::RetouchParams&)> set;
};

const std::vector<ModuleCase>& module_cases() {
  static const std::vector<ModuleCase> cases = {
      {"calibration", [](engine::RetouchParams& p) { p.calib_red_hue = 0.4f; }},
      {"white balance", [](engine::RetouchParams& p) { p.global_temperature = 0.4f; }},
      {"tone pass (contrast)", [](engine::RetouchParams& p) { p.contrast = 0.3f; }},
      {"dehaze", [](engine::RetouchParams& p) { p.dehaze = 0.4f; }},
      {"highlights/shadows", [](engine::RetouchParams& p) { p.shadows = 0.4f; }},
      {"point curve", [](engine::RetouchParams& p) { p.curve_rgb_points = {{0, 0}, {0.5f, 0.6f}, {1, 1}}; }},
      {"vibrance", [](engine::RetouchParams& p) { p.vibrance = 0.4f; }},
      {"clarity", [](engine::RetouchParams& p) { p.clarity = 0.4f; }},
      {"HSL", [](engine::RetouchParams& p) { p.hsl_orange_sat = 0.4f; }},
      {"colour editor", [](engine::RetouchParams& p) { p.ce_sat_shift = 0.4f; }},
      {"wheels", [](engine::RetouchParams& p) { p.cg_midtone_sat = 0.4f; }},
      {"noise reduction", [](engine::RetouchParams& p) { p.noise_reduction = 0.5f; }},
      {"colour noise reduction", [](engine::RetouchParams& p) { p.color_noise_reduction = 0.5f; }},
      {"sharpening", [](engine::RetouchParams& p) { p.sharpen_amount = 0.5f; }},
      {"grain", [](engine::RetouchParams& p) { p.grain_amount = 0.5f; }},
      {"lens distortion", [](engine::RetouchParams& p) { p.lens_distortion = 0.4f; }},
      {"vignette", [](engine::RetouchParams& p) { p.lens_vignette = 0.4f; }},
      {"defringe", [](engine::RetouchParams& p) { p.lens_defringe_purple = 0.5f; }},
  };
  return cases;
}

bench::BestAndMedian grade_rounds(tbb::task_arena& arena, const engine::WorkingRgb& image,
                                  const engine::RetouchParams& params) {
  return arena.execute([&] {
    return bench::time_rounds(kRounds, [&] {
      if (engine::grade_working_rgb(image, params).data.size() != image.data.size()) {
        throw std::runtime_error("graded image of another size");
      }
    });
  });
}

}  // namespace

int main() {
  const engine::WorkingRgb image = bench::linear_detailed_photo(kWidth, kHeight, 3);
  tbb::task_arena arena(kThreads);
  tbb::task_arena single(1);

  const bench::BestAndMedian copy = bench::memcpy_rounds(kRounds, image.data);
  const double floor_ms = copy.best * 1e3;
  std::printf("2000x1333 float image, %d threads, best / median of %d rounds\n", kThreads, kRounds);
  std::printf("  memcpy of the image (%.0f MB):   %7.2f / %7.2f ms\n",
              static_cast<double>(image.data.size() * sizeof(float)) / 1e6, floor_ms, copy.median * 1e3);

  bench::Verdicts verdicts;
  const bench::BestAndMedian neutral = grade_rounds(arena, image, engine::RetouchParams{});
  std::printf("  all neutral:                    %7.2f / %7.2f ms  %.2fx memcpy\n", neutral.best * 1e3,
              neutral.median * 1e3, neutral.best * 1e3 / floor_ms);
  verdicts.at_most("all neutral / memcpy (best)", neutral.best * 1e3 / floor_ms, kNeutralGoal, "x");

  for (const ModuleCase& module : module_cases()) {
    engine::RetouchParams p;
    module.set(p);
    const bench::BestAndMedian t = grade_rounds(arena, image, p);
    std::printf("  %-31s %7.2f / %7.2f ms  %6.1fx memcpy\n", (std::string(module.name) + ":").c_str(), t.best * 1e3,
                t.median * 1e3, t.best * 1e3 / floor_ms);
  }

  const bench::BestAndMedian look = grade_rounds(arena, image, bench::typical_grading_look());
  const bench::BestAndMedian look_one = grade_rounds(single, image, bench::typical_grading_look());
  std::printf("  typical look:                   %7.2f / %7.2f ms  %6.1fx memcpy\n", look.best * 1e3,
              look.median * 1e3, look.best * 1e3 / floor_ms);
  std::printf("  typical look on one thread:     %7.2f / %7.2f ms  speed-up %.2fx\n", look_one.best * 1e3,
              look_one.median * 1e3, look_one.best / look.best);
  verdicts.at_least("typical look, 8 threads' speed-up over one (best)", look_one.best / look.best, kScalingGoal,
                    "x");

  const bench::TempDir folder("bench_color_grading");
  const auto peer = bench::vips_grading_chain_seconds(folder, image, kThreads, kRounds);
  if (!peer) {
    verdicts.not_measured("typical look / vips chain",
                          "vips did not run (scripts/setup.sh --with-bench-tools installs libvips-tools)");
    return verdicts.finish();
  }
  const double vips_best = *std::min_element(peer->begin(), peer->end());
  std::printf("  vips colourspace lab, back, sharpen: %7.2f / %7.2f ms\n", vips_best * 1e3,
              bench::median(*peer) * 1e3);
  verdicts.at_most("typical look / vips chain (best)", look.best / vips_best, kVipsGoal, "x");
  return verdicts.finish();
}
