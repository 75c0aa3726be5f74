// The retouch preview session through the bridge, called as the app calls it (the encoded arguments handed to
// engine_dispatch, the reply posted back to a port), on the CPU:
// 1. updatePreview of a grading-slider move on a 2000 × 1333 session beside the grading stage timed alone in
//    the same run, on a worker of the bridge's pool as the call runs it: argument decoding, 8-bit conversion,
//    packing and posting may add at most 15 %; also the move / grading ratio of each round, with its median.
// 2. An unchanged updatePreview beside one 8-bit conversion of the cached graded picture, both the first one
//    after a move and repeated ones; limit 1.3×.
// 3. initPreviewSession of a 6000 × 4000 JPEG with three faces on the fitted models (as a fresh install has them;
//    see load_retouch_fitted_models): the engine's own timing
//    lines (decode and shrink, detection, the cache steps, each face) with their shares of the whole call, and
//    the whole call beside `vipsthumbnail -s 2000` of the same file in the same run: limit 1.3×. The call
//    answers once the faces are found and builds the other model results behind its frame; the time until the
//    first full render after it (which waits for them) is printed beside. Without
//    vipsthumbnail (libvips-tools, not installed by the set-up) that goal is not measured and the run fails.
#include <cstdio>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bridge/records/retouch.h"
#include "image/jpeg/jpeg_encode.h"
#include "portrait_retouching/color_grading/grading_stage.h"
#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/retouch_bridge_functions.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/params/clamp_retouch_params.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/engine_log.h"
#include "runtime/job_pool.h"
#include "support/bench_bridge_call.h"
#include "support/bench_limits.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_retouch_setup.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_timing_lines.h"
#include "support/bench_verdicts.h"
#include "support/call_buffer.h"

namespace {

using bridge::FunctionId;

constexpr int64_t kImageId = 1;
constexpr int kRounds = 15;
constexpr int kOpenRounds = 3;
constexpr uint32_t kPreviewSide = 2000;
constexpr double kSliderLimit = 1.15;
constexpr double kUnchangedLimit = 1.3;
constexpr double kOpenLimit = 1.3;

void open_plain_session(const engine::Rgb8Image& photo) {
  engine::PreviewSession session;
  session.context = engine::make_pipeline_context(engine::working_rgb_from_rgb8(photo), engine::RetouchInferenceCache{},
                                                  false);
  engine::lock_preview_sessions()->insert(kImageId, std::move(session));
}

bridge::RetouchValueRun grading_at(float exposure) {
  bridge::RetouchValueRun values;
  values.exposure = exposure;
  values.contrast = 10.0f;
  values.vibrance = 15.0f;
  return values;
}

// updatePreview's arguments as the app encodes them (colour-only false, as it always sends).
std::vector<uint8_t> update_arguments(const bridge::RetouchValueRun& values) {
  return engine::testing::encode_arguments(bridge::UpdatePreviewArgs{kImageId, values, false});
}

// Runs `work` on a worker of the bridge's pool and waits for it: the grading timed alone then runs where the
// bridge call runs it, on the same kind of thread with its own allocator arena, after the same hand-over.
void on_bridge_worker(const std::function<void()>& work) {
  std::promise<void> done;
  engine::process_job_pool().submit([&] {
    work();
    done.set_value();
  });
  done.get_future().wait();
}

void call(FunctionId id, const std::vector<uint8_t>& arguments, const char* what) {
  if (!bench::dispatch_bridge_call(id, arguments).succeeded()) throw std::runtime_error(std::string(what) + " failed");
}

void print_against(const char* name, const bench::BestAndMedian& figure, const bench::BestAndMedian& base,
                   const char* base_name, double limit, bench::Verdicts& verdicts) {
  const double best_ratio = figure.best / base.best;
  std::printf("  %-28s %8.2f / %8.2f ms  %.2fx / %.2fx %s (best / median)\n", name, figure.best, figure.median,
              best_ratio, figure.median / base.median, base_name);
  verdicts.at_most(std::string(name) + " / " + base_name + ", best", best_ratio, limit, "x");
}

bench::BestAndMedian best_and_median(std::vector<double> values) {
  const bench::Figures figures = bench::figures_of(std::move(values));
  return bench::BestAndMedian{figures.low, figures.median};
}

// The baseline of an unchanged request converts the session's graded picture, as how long a conversion takes
// depends on the pixels.
engine::WorkingRgb graded_picture() {
  auto sessions = engine::lock_preview_sessions();
  return *sessions->find(kImageId)->context.color_output;
}

// The first unchanged request after each slider move beside one 8-bit conversion of that picture; the moves
// themselves are not timed.
std::pair<bench::BestAndMedian, bench::BestAndMedian> time_first_unchanged(
    const std::vector<std::vector<uint8_t>>& slider_positions) {
  std::vector<double> conversions;
  std::vector<double> requests;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms up
    const std::vector<uint8_t>& arguments = slider_positions[round % 2];
    call(FunctionId::update_preview, arguments, "slider render");
    const engine::WorkingRgb graded = graded_picture();
    auto start = bench::Clock::now();
    (void)engine::working_rgb_to_rgb8(graded);
    const double conversion = bench::ms_since(start);
    start = bench::Clock::now();
    call(FunctionId::update_preview, arguments, "first unchanged");
    const double request = bench::ms_since(start);
    if (round == 0) continue;
    conversions.push_back(conversion);
    requests.push_back(request);
  }
  return {best_and_median(std::move(conversions)), best_and_median(std::move(requests))};
}

void bench_preview_updates(bench::Verdicts& verdicts) {
  open_plain_session(bench::detailed_photo(2000, 1333, 3));
  const std::vector<std::vector<uint8_t>> slider_positions = {update_arguments(grading_at(0.3f)),
                                                              update_arguments(grading_at(0.35f))};
  call(FunctionId::update_preview, slider_positions[0], "first render");
  const engine::WorkingRgb cached = [] {
    auto sessions = engine::lock_preview_sessions();
    return *sessions->find(kImageId)->context.skin_output;
  }();
  engine::RetouchParams moved = engine::retouch_params_from_wire(grading_at(0.35f));
  engine::clamp_retouch_params(moved);
  size_t position = 0;
  const bench::AlternatingRounds slider_rounds = bench::time_alternating_rounds_ms(
      kRounds, [&] { on_bridge_worker([&] { (void)engine::grade_preview_gpu_first(cached, moved); }); },
      [&] {
        position = 1 - position;
        call(FunctionId::update_preview, slider_positions[position], "slider render");
      });
  const bench::BestAndMedian grading = best_and_median(slider_rounds.first_ms);
  const bench::BestAndMedian slider = best_and_median(slider_rounds.second_ms);
  const bench::Figures slider_ratios = bench::paired_ratios(slider_rounds);
  const auto [first_conversion, first_unchanged] = time_first_unchanged(slider_positions);
  const std::vector<uint8_t>& shown = slider_positions[kRounds % 2];  // the last move timed above
  const engine::WorkingRgb graded = graded_picture();
  const auto [conversion, unchanged] = bench::time_alternating_ms(
      kRounds, [&] { (void)engine::working_rgb_to_rgb8(graded); },
      [&] { call(FunctionId::update_preview, shown, "unchanged"); });
  std::printf("2000x1333 session, updatePreview through the bridge, best / median of %d alternating rounds\n", kRounds);
  std::printf("  %-28s %8.2f / %8.2f ms\n", "grading stage alone", grading.best, grading.median);
  print_against("grading-slider move", slider, grading, "grading", kSliderLimit, verdicts);
  std::printf("  %-28s %.2fx median (%.2fx to %.2fx) of move / grading in each round\n", "", slider_ratios.median,
              slider_ratios.low, slider_ratios.high);
  std::printf("  %-28s %8.2f / %8.2f ms\n", "one 8-bit conversion", first_conversion.best, first_conversion.median);
  print_against("first unchanged request", first_unchanged, first_conversion, "conversion", kUnchangedLimit, verdicts);
  std::printf("  %-28s %8.2f / %8.2f ms\n", "one 8-bit conversion", conversion.best, conversion.median);
  print_against("repeated unchanged request", unchanged, conversion, "conversion", kUnchangedLimit, verdicts);
  engine::release_all_preview_sessions();
}

// Each timed initPreviewSession with the engine's timing lines it logged, and how long after the call began
// the first full render (the model results built behind the first frame, then the stages) answered.
struct OpenedSessions {
  std::vector<double> totals;
  std::vector<double> first_renders;
  std::vector<std::vector<bench::TimingLine>> lines;
};

OpenedSessions open_sessions(const std::string& photo) {
  const std::vector<uint8_t> arguments = engine::testing::encode_arguments(photo, kImageId, kPreviewSide, false);
  bench::TimingLines logged({engine::kRetouchLogModule}, "[");
  OpenedSessions opened;
  for (int round = -1; round < kOpenRounds; ++round) {  // round -1 warms the models up
    engine::release_all_preview_sessions();
    (void)logged.take();
    const auto start = bench::Clock::now();
    call(FunctionId::init_preview_session, arguments, "initPreviewSession");
    const double total = bench::ms_since(start);
    call(FunctionId::update_preview, update_arguments(grading_at(0.3f)), "first full render");
    const double first_render = bench::ms_since(start);
    if (round < 0) continue;
    opened.totals.push_back(total);
    opened.first_renders.push_back(first_render);
    opened.lines.push_back(logged.take());
  }
  engine::release_all_preview_sessions();
  return opened;
}

void bench_session_opening(bench::Verdicts& verdicts) {
  engine::install_engine_log();  // after the timed updates, which stay quiet
  if (const std::string missing = bench::load_retouch_fitted_models(); !missing.empty()) {
    verdicts.not_measured("initPreviewSession / vipsthumbnail -s 2000",
                          missing + " is missing (scripts/setup.sh fits the models)");
    return;
  }
  const bench::TempDir folder("vexilo_bench_session");
  const auto jpeg = engine::encode_jpeg_turbo(bench::three_person_photo(6000, 4000), 2, 92.0f);
  if (!jpeg) throw std::runtime_error(jpeg.error().text());
  const std::string photo = folder.write("people.jpg", *jpeg);
  const OpenedSessions opened = open_sessions(photo);
  const auto vips = bench::run_timed_ms(
      {.args = {"vipsthumbnail", "-s", std::to_string(kPreviewSide), "-o", folder.path("vips_%s.jpg"), photo}},
      kOpenRounds);
  if (!vips && vips.error().start_error == 0) throw std::runtime_error("vipsthumbnail failed");
  std::printf("6000x4000 JPEG with three faces, initPreviewSession through the bridge at %u, median of %d rounds\n",
              kPreviewSide, kOpenRounds);
  bench::print_median_and_range("whole call", opened.totals);
  // The shares are of the time until the first full render: most lines come from the work behind the frame.
  bench::print_timing_lines(bench::median_timing_lines(opened.lines), bench::median(opened.first_renders));
  bench::print_median_and_range("until the first full render", opened.first_renders);
  if (!vips) {
    verdicts.not_measured("initPreviewSession / vipsthumbnail -s 2000",
                          "vipsthumbnail is not installed (package libvips-tools)");
    return;
  }
  bench::print_median_and_range("vipsthumbnail -s 2000 (with its encode)", *vips);
  verdicts.at_most("initPreviewSession / vipsthumbnail -s 2000, medians",
                   bench::median(opened.totals) / bench::median(*vips), kOpenLimit, "x");
}

}  // namespace

int main() {
  bench::install_bridge_port();
  bench::Verdicts verdicts;
  bench_preview_updates(verdicts);
  bench_session_opening(verdicts);
  return verdicts.finish();
}
