// The full-resolution export, retouchPortraitImage through the bridge as the app calls it, of a 6000 × 4000 JPEG
// with three faces on the CPU, on two roads: with every retouch model a fresh install has (.deps/public_models:
// the public ones and the measured ones of our own that set-up fits) on a photo of three real people, and with
// the contract models on a photo of three face discs. The contract road stays because it is what the engine's
// tests run on, so a change that speeds one road and not the other shows which work the models' own outputs
// drive (the contract flaw detector marks whole crops as flaws; the fitted one marks the flaws there are).
// 1. All values neutral beside `vips copy in.jpg out.jpg[Q=95,subsample_mode=off]` of the same file: the ratio
//    of the medians is reported (no goal is set for it; contract models only, since no model runs).
// 2. On each road, a typical look: the export's own timing lines ("[perf]" and the stages') with each one's share
//    of the whole, and the peak resident memory of a process that runs it beside one that only loads the same
//    models, and beside one float copy of the photo (W × H × 12 bytes).
// Everything runs on at most 8 threads, and on each road the typical look is held to its goals: at most 2.5 s and
// a peak resident of at most 1.0 GiB on the fitted models (5 s and 1.1 GiB on the contract models), and at most
// 4 float copies of the photo beyond the models' own memory; the run fails when one is missed, or when a fitted
// file is missing (scripts/setup.sh fits them).
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "bridge/records/retouch.h"
#include "image/jpeg/jpeg_encode.h"
#include "models/registry/model_lifecycle.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/engine_log.h"
#include "support/bench_bridge_call.h"
#include "support/bench_limits.h"
#include "support/bench_peak_memory.h"
#include "support/bench_verdicts.h"
#include "support/bench_process.h"
#include "support/bench_retouch_setup.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing_lines.h"
#include "support/call_buffer.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kRounds = 3;
constexpr uint32_t kQuality = 95;
constexpr int kThreads = 8;
constexpr double kLookGoalFloatCopies = 4.0;

// Which models an export runs with; a child process is told by its first argument.
enum class Models { contract, fitted };

constexpr const char* kContractArgument = "--contract";
constexpr const char* kFittedArgument = "--fitted";

const char* argument_of(Models models) { return models == Models::fitted ? kFittedArgument : kContractArgument; }

const char* road_name(Models models) { return models == Models::fitted ? "fitted models" : "contract models"; }

// The typical look's time and peak resident goals: those of a fresh install on the fitted models, looser ones on
// the contract models, which do other work.
struct LookGoals {
  double seconds;
  double peak_mib;
};

LookGoals look_goals(Models models) {
  return models == Models::fitted ? LookGoals{2.5, 1024.0} : LookGoals{5.0, 1.1 * 1024.0};
}

// Loads `models` in place of those loaded before; returns the fitted file that is missing, or an empty string.
std::string load_models(Models models) {
  if (models == Models::fitted) return bench::load_retouch_fitted_models();
  engine::clear_basic_and_deferred_models();
  bench::load_retouch_contract_models();
  return {};
}

bridge::RetouchValueRun typical_look() {
  bridge::RetouchValueRun values;
  values.flaw_removal_degree = 0.5f;
  values.retouch_degree = 0.5f;
  values.skin_whitening_degree = 0.08f;  // the app sends a fifth of the slider's 0.4
  values.teeth_whitening_degree = 0.5f;
  values.eye_brightening_degree = 0.5f;
  values.face_slimming_degree = 0.5f;
  values.eye_size_left = values.eye_size_right = 0.3f;
  values.exposure = 0.2f;
  values.contrast = 15.0f;
  values.clarity = 10.0f;
  values.vibrance = 10.0f;
  return values;
}

std::vector<uint8_t> export_arguments(const std::string& input, const std::string& output,
                                      const bridge::RetouchValueRun& values) {
  bridge::RetouchPortraitImageArgs args;
  args.input_path = input;
  args.output_path = output;
  args.values = values;
  args.quality = kQuality;
  return engine::testing::encode_arguments(args);
}

void export_through_bridge(const std::vector<uint8_t>& arguments) {
  if (!bench::dispatch_bridge_call(bridge::FunctionId::retouch_portrait_image, arguments).succeeded())
    throw std::runtime_error("retouchPortraitImage failed");
}

// Runs `export_once` once to warm up and kRounds times with the engine's timing lines of the export collected;
// prints the median of each line with its share of the whole and returns the totals.
std::vector<double> export_split(const char* title, const std::function<void()>& export_once) {
  bench::TimingLines logged({engine::kRetouchExecutorLogModule, engine::kRetouchLogModule}, "[");
  export_once();
  (void)logged.take();
  std::vector<std::vector<bench::TimingLine>> runs;
  std::vector<double> totals;
  for (int round = 0; round < kRounds; ++round) {
    export_once();
    runs.push_back(logged.take());
    const auto total = std::ranges::find_if(runs.back(), [](const bench::TimingLine& l) { return l.label.contains("导出-总耗时"); });
    if (total == runs.back().end()) throw std::runtime_error("the export logged no total");
    totals.push_back(total->ms);
  }
  std::printf("%s, the export's timing lines, median of %d rounds\n", title, kRounds);
  bench::print_timing_lines(bench::median_timing_lines(runs), bench::median(totals));
  return totals;
}

void bench_neutral_export(const bench::TempDir& folder, const std::string& input) {
  const std::vector<uint8_t> arguments = export_arguments(input, folder.path("neutral.jpg"), {});
  const std::vector<double> ours =
      export_split("6000x4000 JPEG, all-neutral export on the CPU", [&] { export_through_bridge(arguments); });
  const auto vips = bench::run_timed_ms(
      {.args = {"vips", "copy", input, folder.path("vips.jpg") + "[Q=95,subsample_mode=off]"}}, kRounds);
  if (!vips && vips.error().start_error == 0) throw std::runtime_error("vips copy failed");
  bench::print_median_and_range("retouchPortraitImage, whole export", ours);
  if (!vips) {
    std::printf("  vips is not installed (package libvips-tools): no peer for the neutral export\n");
    return;
  }
  bench::print_median_and_range("vips copy (Q=95, 4:4:4)", *vips);
  std::printf("  all-neutral export / vips copy, medians: %.2fx (no goal set) (%s)\n",
              bench::median(ours) / bench::median(*vips), bench::machine_load().c_str());
}

void bench_look_split(Models models, const bench::TempDir& folder, const std::string& input,
                      bench::Verdicts& verdicts) {
  const std::string road = road_name(models);
  const std::vector<uint8_t> arguments = export_arguments(input, folder.path("look.jpg"), typical_look());
  const std::vector<double> totals =
      export_split(("6000x4000 JPEG with three faces, typical look, on the CPU, " + road).c_str(),
                   [&] { export_through_bridge(arguments); });
  bench::print_median_and_range("retouchPortraitImage, whole export", totals);
  verdicts.at_most("typical-look export on 8 threads, " + road + ", median", bench::median(totals) / 1000.0,
                   look_goals(models).seconds, "s");
}

void bench_look_memory(Models models, const bench::TempDir& folder, const std::string& input,
                       bench::Verdicts& verdicts) {
  const std::string road = road_name(models);
  const std::string report = folder.path("child_peak.txt");
  const double with =
      bench::child_peak_mib({"--look-child", argument_of(models), input, folder.path("child.jpg")}, report);
  const double alone = bench::child_peak_mib({"--models-child", argument_of(models)}, report);
  const double float_copy = double{kWidth} * kHeight * 12.0 / (1024.0 * 1024.0);
  std::printf("6000x4000 typical-look export with the %s in a process of its own: peak resident %.0f MiB, the "
              "models alone %.0f MiB, so %.0f MiB for the export: %.2fx one float copy of the photo (W x H x 12 = "
              "%.0f MiB)\n",
              road.c_str(), with, alone, with - alone, (with - alone) / float_copy, float_copy);
  verdicts.at_most("typical-look export's peak resident, " + road, with, look_goals(models).peak_mib, "MiB");
  verdicts.at_most("typical-look export's peak resident beyond the models, " + road, (with - alone) / float_copy,
                   kLookGoalFloatCopies, "float copies");
}

void bench_look(Models models, const bench::TempDir& folder, const std::string& input, bench::Verdicts& verdicts) {
  if (const std::string missing = load_models(models); !missing.empty()) {
    std::printf("%s is missing (scripts/setup.sh fits it): no figures for the %s\n", missing.c_str(),
                road_name(models));
    verdicts.not_measured(std::string("typical-look export, ") + road_name(models), missing + " is missing");
    return;
  }
  bench_look_memory(models, folder, input, verdicts);
  bench_look_split(models, folder, input, verdicts);
}

std::string write_photo(const bench::TempDir& folder, const std::string& name, const engine::Rgb8Image& photo) {
  const auto jpeg = engine::encode_jpeg_turbo(photo, 2, 92.0f);
  if (!jpeg) throw std::runtime_error(jpeg.error().text());
  return folder.write(name, *jpeg);
}

int run_parent() {
  engine::install_engine_log();
  bench::load_retouch_contract_models();
  const bench::TempDir folder("vexilo_bench_export");
  const std::string discs = write_photo(folder, "face_discs.jpg", bench::three_face_photo(kWidth, kHeight));
  const std::string people = write_photo(folder, "people.jpg", bench::three_person_photo(kWidth, kHeight));
  bench::Verdicts verdicts;
  bench_neutral_export(folder, discs);
  bench_look(Models::contract, folder, discs, verdicts);
  bench_look(Models::fitted, folder, people, verdicts);
  return verdicts.finish();
}

}  // namespace

int main(int argc, char** argv) {
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
  bench::install_bridge_port();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return run_parent();
  if (args.size() < 2) throw std::runtime_error("a child is started with its job and its models");
  const Models models = args[1] == kFittedArgument ? Models::fitted : Models::contract;
  if (const std::string missing = load_models(models); !missing.empty()) throw std::runtime_error(missing + " is missing");
  if (args.size() == 4 && args[0] == "--look-child") export_through_bridge(export_arguments(args[2], args[3], typical_look()));
  std::printf("%s\n", bench::peak_resident_report().c_str());
  return 0;
}
