// The public models that set-up fits to the model contracts, one inference each, beside the generated
// contract stand-in the model host served before them (where there is one). The stand-ins are tiny graphs:
// the pair shows what a fresh install now spends per face or photo on real models.
//
// Usage: bench_public_models [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <onnxruntime_cxx_api.h>

#include "support/bench_verdicts.h"
#include "vexilo_test_paths.h"

namespace {

using Shape = std::vector<int64_t>;

// A model's inputs in its own order.
struct PublicModel {
  // Prefix of the benchmark names: "face_mesh" is registered as "face_mesh/public" and, where that
  // file exists, "face_mesh/stand_in".
  const char* name;
  const char* relative_path;
  // One shape per model input; run_model pairs entry i with the session's i-th input name, so a
  // swapped order would feed the wrong tensor.
  std::vector<Shape> inputs;
};

// Must stay above kRegistered, whose initialiser walks this table: globals of one source file are
// initialised from top to bottom.
const std::vector<PublicModel> kModels{
    PublicModel{"face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx", {{1, 3, 640, 640}}},
    PublicModel{"face_recognition", "antelopev2/glintr100_fp16.onnx", {{1, 3, 112, 112}}},
    PublicModel{"face_quality", "antelopev2/face_qa_fp16.onnx", {{1, 3, 112, 112}}},
    PublicModel{"landmark_106", "antelopev2/2d106det_fp16.onnx", {{1, 3, 192, 192}}},
    PublicModel{"face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx", {{1, 256, 256, 3}}},
    PublicModel{"eye_classifier", "eye_detection/eye_state_detection.qdq.U8S8.onnx", {{1, 3, 224, 224}}},
    PublicModel{"rtmpose", "rtmpose/rtmpose_m_256x192_fp16.onnx", {{1, 3, 256, 192}}},
    PublicModel{"super_resolution_x4", "real_esrgan/RealESRGAN_x4.onnx", {{1, 3, 64, 64}}},
    PublicModel{"portrait_matting", "birefnet_portrait/birefnet_portrait_fp16.onnx", {{1, 3, 1024, 1024}}},
    PublicModel{"portrait_generator", "apbn/generator.onnx", {{1, 3, 512, 512}}},
    PublicModel{"flaw_detection", "apbn/detection_unet_fp16.onnx", {{1, 3, 768, 768}}},
    PublicModel{"flaw_inpainting", "apbn/inpainting_net.onnx", {{1, 3, 576, 576}, {1, 1, 576, 576}}},
    PublicModel{"face_parsing", "face_parsing/face_parser_fp16.onnx", {{1, 3, 512, 512}}},
    PublicModel{"skin_seg", "apbn/skin_segmentation.onnx", {{800, 533, 3}}},  // a 6000 × 4000 photo at 800
    PublicModel{"dinov2_scene", "dinov2/dinov2_vits14_fp16.onnx", {{1, 3, 224, 224}}},
};

// The name model reads token ids: a text of this many tokens, as long as a line on a badge or a caption.
constexpr int64_t kNerTokens = 32;
// Kept out of kModels because its inputs are int64 ids, while run_model builds float tensors.
constexpr const char* kNerModel = "chinese_ner/model_quantized.onnx";

// Built on first use and then shared by the sessions of both run functions, which it outlives.
Ort::Env& environment() {
  static Ort::Env env(ORT_LOGGING_LEVEL_ERROR, "bench_public_models");
  return env;
}

// The element count is the product of the dimensions: {1, 3, 112, 112} gives 37632 floats.
std::vector<float> fixed_values(const Shape& shape) {
  int64_t count = 1;
  for (const int64_t d : shape) count *= d;
  std::vector<float> values(static_cast<size_t>(count));
  // A repeating ramp from -0.5 (i = 0) to about 0.496 (i = 250), back to -0.5 at i = 251. Both
  // models of a pair thus get the same input in each run.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 251) / 251.0f - 0.5f;
  return values;
}

// One session on `path` and fixed inputs of the contract's shapes, run once per iteration.
void run_model(benchmark::State& state, const std::string& path, const std::vector<Shape>& shapes) {
  // A missing file becomes a run with an error instead of an exception, so the remaining
  // benchmarks still run and FailedRunsReporter records this one.
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("no " + path + ": run scripts/setup.sh").c_str());
    return;
  }
  Ort::SessionOptions options;
  options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
  // Loading and graph optimisation happen before the timed loop and are not part of the figure.
  // The library may call this function several times while it settles the iteration count, each
  // time with a new session.
  Ort::Session session(environment(), path.c_str(), options);
  Ort::AllocatorWithDefaultOptions allocator;
  // Owns the strings that `inputs` points into and so must live as long as the loop. Growth of
  // this vector moves the owners, not the strings, so the raw pointers stay valid.
  std::vector<Ort::AllocatedStringPtr> input_names;
  std::vector<const char*> inputs;
  std::vector<std::vector<float>> values;
  for (size_t i = 0; i < shapes.size(); ++i) {
    input_names.push_back(session.GetInputNameAllocated(i, allocator));
    inputs.push_back(input_names.back().get());
    values.push_back(fixed_values(shapes[i]));
  }
  const auto output_name = session.GetOutputNameAllocated(0, allocator);
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  const char* outputs[] = {output_name.get()};
  for (auto _ : state) {
    std::vector<Ort::Value> tensors;
    for (size_t i = 0; i < shapes.size(); ++i) {
      // The tensor wraps the buffer in `values` without copying it, so rebuilding it in each
      // iteration costs little, but `values` must stay alive and unresized until Run returns.
      tensors.push_back(Ort::Value::CreateTensor<float>(memory, values[i].data(), values[i].size(), shapes[i].data(),
                                                        shapes[i].size()));
    }
    auto result = session.Run(Ort::RunOptions{nullptr}, inputs.data(), tensors.data(), tensors.size(), outputs, 1);
    benchmark::DoNotOptimize(result);
  }
}

// The name model on a fixed text of kNerTokens ids (all of them attended, one segment), run once per iteration.
void run_ner_model(benchmark::State& state, const std::string& path) {
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("no " + path + ": run scripts/setup.sh").c_str());
    return;
  }
  Ort::Session session(environment(), path.c_str(), Ort::SessionOptions{});
  Ort::AllocatorWithDefaultOptions allocator;
  const auto output_name = session.GetOutputNameAllocated(0, allocator);
  // Rows are ids, mask and segment, in the order of the names in `inputs` below; the ids are
  // filled in next.
  std::array<std::vector<int64_t>, 3> values{std::vector<int64_t>(kNerTokens), std::vector<int64_t>(kNerTokens, 1),
                                             std::vector<int64_t>(kNerTokens, 0)};
  // Ids cycle through 2 to 30: i = 28 gives 30, i = 29 gives 2 again, and the last, i = 31, gives
  // 4.
  for (int64_t i = 0; i < kNerTokens; ++i) values[0][static_cast<size_t>(i)] = 2 + i % 29;
  const std::array<int64_t, 2> shape{1, kNerTokens};
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  const char* inputs[] = {"input_ids", "attention_mask", "token_type_ids"};
  const char* outputs[] = {output_name.get()};
  for (auto _ : state) {
    // Null placeholders, each replaced before Run.
    std::array<Ort::Value, 3> tensors{Ort::Value{nullptr}, Ort::Value{nullptr}, Ort::Value{nullptr}};
    for (size_t k = 0; k < tensors.size(); ++k) {
      tensors[k] = Ort::Value::CreateTensor<int64_t>(memory, values[k].data(), values[k].size(), shape.data(), 2);
    }
    auto result = session.Run(Ort::RunOptions{nullptr}, inputs, tensors.data(), tensors.size(), outputs, 1);
    benchmark::DoNotOptimize(result);
  }
}

// Like kModels, needed by kRegistered's initialiser and so defined before it.
const std::filesystem::path kDeps = std::filesystem::path(vexilo::test_path("VEXILO_SOURCE_DIR")) / ".deps";

// Its initialiser registers the benchmarks before main starts, so they are known when main parses
// the options and runs them.
const bool kRegistered = [] {
  for (const PublicModel& model : kModels) {
    const std::vector<Shape>& shape = model.inputs;
    const std::string public_path = (kDeps / "public_models" / model.relative_path).string();
    const std::string stand_in_path = (kDeps / "contract_models" / model.relative_path).string();
    // Registered without looking for the file, so a missing public model shows up as a failed run.
    // The lambda runs long after this loop has ended and therefore captures by value; `shape` is a
    // reference, but [=] copies the vector behind it.
    benchmark::RegisterBenchmark((std::string(model.name) + "/public").c_str(),
                                 [=](benchmark::State& s) { run_model(s, public_path, shape); })
        ->Unit(benchmark::kMillisecond);
    if (std::filesystem::exists(stand_in_path)) {
      benchmark::RegisterBenchmark((std::string(model.name) + "/stand_in").c_str(),
                                   [=](benchmark::State& s) { run_model(s, stand_in_path, shape); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  // Both variants are registered unconditionally here, so either missing file is reported as a
  // failed run.
  for (const auto& [folder, kind] : {std::pair{"public_models", "public"}, std::pair{"contract_models", "stand_in"}}) {
    const std::string path = (kDeps / folder / kNerModel).string();
    benchmark::RegisterBenchmark((std::string("chinese_ner/") + kind).c_str(),
                                 [=](benchmark::State& s) { run_ner_model(s, path); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

// The console's table as usual, with the runs that failed (a model missing) kept for the verdict.
class FailedRunsReporter : public benchmark::ConsoleReporter {
 public:
  // The library calls this repeatedly as results arrive, so failures are appended; the base call
  // keeps the usual table.
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) failed.emplace_back(run.benchmark_name(), run.error_message);
    }
  }
  // Benchmark name and error message of each failed run, read by main once the benchmarks are
  // done.
  std::vector<std::pair<std::string, std::string>> failed;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FailedRunsReporter reporter;
  // Passing the reporter replaces the default console one, which would print the errors but not
  // keep them for the verdicts.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bench::Verdicts verdicts;
  for (const auto& [name, why] : reporter.failed) verdicts.figure_not_measured(name, why);
  return verdicts.finish_without_goals();
}
