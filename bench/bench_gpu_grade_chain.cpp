// The GPU grading beside the CPU pipeline, in the same run and timed in alternation, with the device named:
// 1. A grading-slider move with a typical full look on a 2000 × 1333 preview session through updatePreview's
//    engine function (the bridge's decoding and posting, measured in bench_preview_session, left out): the GPU
//    chain against the CPU pipeline, the ratio, the GPU chain's own split, and beside them the `vips` chain of
//    bench_color_grading (Lab and back, then sharpen) on the same image at 8 threads.
// 2. The export's skin and grading step on a 3000 × 2000 photo (inside the software device's storage limit):
//    the resident chain against its CPU fall-back (skin, teeth, eyes and grading on the CPU), the ratio and the
//    chain's logged split.
// The software device counts only with VEXILO_GPU_ALLOW_SOFTWARE=1, which the program sets; its figures are
// informational.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gpu/buffer_pool.h"
#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/grading_stage.h"
#include "portrait_retouching/orchestration/executor.h"
#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/resident_chain.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/engine_log.h"
#include "support/bench_gpu.h"
#include "support/bench_grading_looks.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_timing_lines.h"
#include "support/bench_vips_grading.h"

namespace {

constexpr int64_t kImageId = 1;
constexpr int kPreviewRounds = 7;
constexpr int kExportRounds = 3;
constexpr int kVipsThreads = 8;
constexpr uint32_t kPreviewWidth = 2000;
constexpr uint32_t kPreviewHeight = 1333;
constexpr uint32_t kExportWidth = 3000;
constexpr uint32_t kExportHeight = 2000;

void print_figures(const char* name, const std::vector<double>& ms) {
  const bench::Figures f = bench::figures_of(ms);
  std::printf("  %-34s median %8.1f ms  (range %.1f to %.1f)\n", name, f.median, f.low, f.high);
}

void open_plain_session(const engine::WorkingRgb& image) {
  engine::PreviewSession session;
  session.context = engine::make_pipeline_context(image, engine::RetouchInferenceCache{}, false);
  engine::lock_preview_sessions()->insert(kImageId, std::move(session));
}

// Each call moves the exposure slider to the other of two positions, so that every render grades anew.
class SliderMoves {
 public:
  SliderMoves() : look_(bench::full_grading_look()) {}
  void move() {
    look_.exposure = look_.exposure == 0.3f ? 0.35f : 0.3f;
    if (!engine::update_preview(kImageId, look_, false)) throw std::runtime_error("updatePreview failed");
  }

 private:
  engine::RetouchParams look_;
};

// Times the GPU and CPU roads of `work` in alternation: `rounds` runs each after one warm-up run each.
struct RoadTimes {
  std::vector<double> gpu_ms;
  std::vector<double> cpu_ms;
};

template <class Work>
RoadTimes time_roads(int rounds, Work&& work) {
  RoadTimes times;
  for (int round = -1; round < rounds; ++round) {
    const double gpu = work(false);
    const double cpu = work(true);
    if (round < 0) continue;
    times.gpu_ms.push_back(gpu);
    times.cpu_ms.push_back(cpu);
  }
  return times;
}

void print_ratio(const RoadTimes& times) {
  std::printf("  CPU / GPU (medians)                %8.2f\n",
              bench::median(times.cpu_ms) / bench::median(times.gpu_ms));
}

void bench_preview_slider(const engine::WorkingRgb& image) {
  open_plain_session(image);
  SliderMoves slider;
  slider.move();  // the first render runs every stage
  const RoadTimes times = time_roads(kPreviewRounds, [&](bool cpu_road) {
    std::optional<bench::CpuOnly> cpu_only;
    if (cpu_road) cpu_only.emplace();
    const auto start = bench::Clock::now();
    slider.move();
    return bench::ms_since(start);
  });
  std::printf("grading-slider move, full look, %u × %u session, %d alternating rounds\n", kPreviewWidth, kPreviewHeight,
              kPreviewRounds);
  print_figures("updatePreview, GPU chain", times.gpu_ms);
  print_figures("updatePreview, CPU pipeline", times.cpu_ms);
  print_ratio(times);

  // One more GPU move with the engine log on (the timed ones stay quiet): the chain's own split.
  engine::install_engine_log();
  bench::TimingLines logged({engine::kColorGradingLogModule}, "[");
  const auto start = bench::Clock::now();
  slider.move();
  const double total = bench::ms_since(start);
  const auto lines = logged.take();
  std::printf("  split of one GPU move (%.1f ms):\n", total);
  bench::print_timing_lines(lines, total);
  engine::release_all_preview_sessions();
}

void bench_vips_peer(const engine::WorkingRgb& image, bench::Verdicts& verdicts) {
  const bench::TempDir folder("bench_gpu_grade_chain");
  const auto seconds = bench::vips_grading_chain_seconds(folder, image, kVipsThreads, kPreviewRounds);
  if (!seconds) {
    verdicts.figure_not_measured("vips colourspace lab, back, sharpen",
                                 "vips is not available (scripts/bench.sh installs libvips-tools)");
    return;
  }
  std::vector<double> ms;
  for (const double s : *seconds) ms.push_back(s * 1e3);
  print_figures("vips colourspace lab, back, sharpen", ms);
}

// A skin mask as the contract segmentation gives it: each pixel's channel mean.
engine::FloatNdArray skin_segmentation_of(const engine::Rgb8Image& photo) {
  engine::FloatNdArray seg{{photo.height, photo.width}, std::vector<float>(size_t{photo.width} * photo.height)};
  for (size_t i = 0; i < seg.values.size(); ++i) {
    const uint8_t* p = &photo.pixels[i * 3];
    seg.values[i] = (float(p[0]) + float(p[1]) + float(p[2])) / (3.0f * 255.0f);
  }
  return seg;
}

engine::PipelineContext export_context(const engine::WorkingRgb& image, const engine::FloatNdArray& seg) {
  engine::RetouchInferenceCache cache;
  cache.image_width = image.width;
  cache.image_height = image.height;
  cache.skin_seg = seg;
  return engine::make_pipeline_context(engine::WorkingRgb{}, std::move(cache), true);
}

void bench_export_step(const engine::Rgb8Image& photo) {
  const engine::WorkingRgb image = engine::working_rgb_from_rgb8(photo);
  const engine::FloatNdArray seg = skin_segmentation_of(photo);
  engine::RetouchParams look = bench::full_grading_look();
  look.skin_brightness_degree = 0.4f;
  look.skin_whitening_degree = 0.3f;
  bench::TimingLines logged({engine::kRetouchExecutorLogModule, engine::kColorGradingLogModule}, "[");
  std::vector<std::vector<bench::TimingLine>> chain_lines;
  const RoadTimes times = time_roads(kExportRounds, [&](bool cpu_road) {
    engine::PipelineContext context = export_context(image, seg);
    engine::WorkingRgb input = image;
    std::optional<bench::CpuOnly> cpu_only;
    if (cpu_road) cpu_only.emplace();
    (void)logged.take();
    const auto start = bench::Clock::now();
    const auto out = engine::run_gpu_resident_chain(context, std::move(input), look);
    const double ms = bench::ms_since(start);
    if (!out) throw std::runtime_error("export step failed: " + out.error());
    if (!cpu_road) {
      chain_lines.push_back(logged.take());
      engine::buffer_pool_clear();  // as the export does after its step
    }
    return ms;
  });
  std::printf("export skin and grading step, full look with skin brightening and whitening, %u × %u, %d alternating "
              "rounds\n", kExportWidth, kExportHeight, kExportRounds);
  print_figures("resident chain", times.gpu_ms);
  print_figures("CPU fall-back", times.cpu_ms);
  print_ratio(times);
  std::printf("  the chain's logged split (medians):\n");
  bench::print_timing_lines(bench::median_timing_lines(chain_lines), bench::median(times.gpu_ms));
}

}  // namespace

int main() {
  bench::Verdicts verdicts;
  if (!bench::start_gpu_bench(kPreviewWidth, kPreviewHeight, verdicts)) return verdicts.finish_without_goals();
  const engine::WorkingRgb preview = engine::working_rgb_from_rgb8(bench::detailed_photo(kPreviewWidth, kPreviewHeight, 3));
  bench_preview_slider(preview);
  bench_vips_peer(preview, verdicts);
  bench_export_step(bench::detailed_photo(kExportWidth, kExportHeight, 5));
  return verdicts.finish_without_goals();
}
