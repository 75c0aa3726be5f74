// The model runtime's cost per inference: registry look-up, slot lock and the run-and-recover wrapper,
// beside a bare Ort::Session::Run of the same session in the same program. The limit:
// under 2 % of a run of about a millisecond, and no allocation in get_loaded_model.
//
// Usage: bench_model_runtime [paired runs]
//
// It keeps a generated model of its own on purpose: it times the runtime's own overhead around a run, not a
// model, and needs a run of a known, steady length.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <onnxruntime_cxx_api.h>

#include "models/registry/gpu_recovery.h"
#include "models/registry/loaded_models.h"
#include "models/load_model.h"
#include "models/onnx_ep_policy.h"
#include "models/onnx_runtime/physical_cores.h"
#include "models/onnx_runtime/session_slot.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"
#include "vexilo_test_paths.h"

// Every allocation of the program is counted, so that a stretch of code can be checked for none.
namespace {
std::atomic<uint64_t> g_allocations{0};
}

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using engine::ModelKind;

constexpr const char* kModelId = "face_detection";
constexpr std::array<int64_t, 2> kShape{128, 512};

struct Input {
  std::vector<float> values = std::vector<float>(kShape[0] * kShape[1]);
  Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  Input() {
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
  }
  Ort::Value tensor() { return Ort::Value::CreateTensor<float>(memory, values.data(), values.size(), kShape.data(), kShape.size()); }
};

const char* const kInputNames[] = {"input"};
const char* const kOutputNames[] = {"output"};

// The bare path: the session used directly.
float bare_run(Ort::Session& session, Input& input) {
  std::array<Ort::Value, 1> inputs{input.tensor()};
  auto outputs = session.Run(Ort::RunOptions{nullptr}, kInputNames, inputs.data(), 1, kOutputNames, 1);
  return outputs[0].GetTensorData<float>()[0];
}

// The engine's path: what a model runner does before and around the same Run.
float engine_run(Input& input) {
  const auto model = engine::get_loaded_model_as<ModelKind::face_detection>(kModelId);
  auto result = engine::run_with_gpu_recovery(kModelId, [&] {
    return engine::run_in_slot(*model->slot, [&](engine::ModelSession& session) -> std::expected<float, std::string> {
      std::array<Ort::Value, 1> inputs{input.tensor()};
      auto outputs = session.run(kInputNames, inputs, kOutputNames);
      if (!outputs) return std::unexpected(outputs.error());
      return (*outputs)[0].GetTensorData<float>()[0];
    });
  });
  return result ? *result : 0.0f;
}

// The engine's path around a run that does nothing: its own cost alone.
float engine_overhead() {
  const auto model = engine::get_loaded_model_as<ModelKind::face_detection>(kModelId);
  auto result = engine::run_with_gpu_recovery(kModelId, [&] {
    return engine::run_in_slot(*model->slot, [](engine::ModelSession&) -> std::expected<float, std::string> { return 1.0f; });
  });
  return result ? *result : 0.0f;
}

template <class F>
double seconds_per_call(int calls, F&& f) {
  volatile float sink = 0;
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) sink = sink + f();
  return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

template <class F>
double seconds_of(F&& f) {
  volatile float sink = 0;
  const auto start = Clock::now();
  sink = sink + f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(bench::Verdicts& verdicts, const char* setting, Ort::Session& bare, Input& input, int pairs) {
  // Paired runs, the order swapped every pair: the median difference is robust against other load.
  std::vector<double> bare_times;
  std::vector<double> differences;
  for (int i = 0; i < pairs; ++i) {
    const bool bare_first = i % 2 == 0;
    double bare_s = 0;
    double engine_s = 0;
    if (bare_first) bare_s = seconds_of([&] { return bare_run(bare, input); });
    engine_s = seconds_of([&] { return engine_run(input); });
    if (!bare_first) bare_s = seconds_of([&] { return bare_run(bare, input); });
    bare_times.push_back(bare_s);
    differences.push_back(engine_s - bare_s);
  }
  std::vector<double> overhead_times;
  for (int b = 0; b < 15; ++b) overhead_times.push_back(seconds_per_call(200000, engine_overhead));

  const double bare_s = bench::median(bare_times);
  const double difference_s = bench::median(differences);
  const double overhead_s = bench::median(overhead_times);
  std::printf("%s\n", setting);
  std::printf("  bare Ort::Session::Run        %9.1f us per run (median of %d)\n", bare_s * 1e6, pairs);
  std::printf("  engine path minus bare        %+9.2f us per run (median of paired differences, %+.3f %%)\n",
              difference_s * 1e6, difference_s / bare_s * 100);
  std::printf("  engine path, empty run        %9.1f ns per call = %.4f %% of a bare run\n", overhead_s * 1e9,
              overhead_s / bare_s * 100);
  verdicts.below(std::string(setting) + " engine path's cost / a bare run", overhead_s / bare_s * 100, 2.0, "%");
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
  const std::string model_path = vexilo::test_path("VEXILO_BENCH_MODELS_DIR") + "/matmul_1ms.onnx";

  bench::Verdicts verdicts;
  if (auto loaded = engine::load_model_by_id(kModelId, model_path, ""); !loaded) {
    std::fprintf(stderr, "cannot load %s: %s\n", model_path.c_str(), loaded.error().text().c_str());
    verdicts.not_measured("engine path's cost and get_loaded_model's allocations", "the model did not load");
    return verdicts.finish();
  }
  // The bare runs use the very session inside the model's slot, so that both paths run the same
  // session, thread pool and memory; only what lies around Run differs.
  const auto model = engine::get_loaded_model_as<ModelKind::face_detection>(kModelId);
  Ort::Session& bare = engine::lock_session_slot(*model->slot)->ort();
  const uint32_t threads = engine::intra_op_thread_count(engine::ExecutionProvider::cpu, engine::physical_core_count());
  Input input;
  for (int i = 0; i < 50; ++i) {  // warm both up
    bare_run(bare, input);
    engine_run(input);
  }
  std::printf("model matmul_1ms.onnx ([128,512] x two dense layers of 512), intra-op threads %u\n", threads);

  report(verdicts, "GPU acceleration off (the default):", bare, input, pairs);
  // With the switch on, this build pins models to the CPU at load; every run then also tests the pin.
  engine::configure_onnx_acceleration(true);
  engine::record_ep_failure(kModelId, engine::ExecutionProvider::core_ml);
  report(verdicts, "GPU acceleration on, model pinned to the CPU:", bare, input, pairs);

  constexpr int kLookups = 1000000;
  const uint64_t before = g_allocations.load();
  size_t found = 0;
  for (int i = 0; i < kLookups; ++i) found += engine::get_loaded_model(kModelId).has_value() ? 1 : 0;
  const uint64_t allocations = g_allocations.load() - before;
  std::printf("get_loaded_model: %zu look-ups, %llu allocations\n", found, static_cast<unsigned long long>(allocations));
  verdicts.at_most("get_loaded_model's allocations", static_cast<double>(allocations), 0.0, "allocations");
  return verdicts.finish();
}
