/*
 * Puts the process-wide model state back to empty between tests and gives them small inputs,
 * temporary files and environment values to work with. The folder and environment helpers undo
 * their work in their destructors, and the bundle helper is built from both. The two run functions
 * share one path: a ramp becomes a CPU tensor, goes through the slot to the session, and comes
 * back as copied data or as the session's error text.
 */
#include "models/model_runtime_fixture.h"

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <stdexcept>

#include "models/bundle/embedded_models.h"
#include "models/onnx_ep_policy.h"
#include "models/onnx_infer_telemetry.h"
#include "models/registry/engine_hooks.h"
#include "models/registry/model_ids.h"
#include "models/registry/model_lifecycle.h"
#include "support/bundle_writer.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// Ids that tests use besides the listed ones.
constexpr std::array<std::string_view, 2> kOtherTestIds{"test_model", "ocr_fast"};

std::vector<float> ramp(size_t count, float start) {
  std::vector<float> values(count);
  for (size_t i = 0; i < count; ++i) values[i] = start + 0.25f * static_cast<float>(i);
  return values;
}

}  // namespace

void reset_model_runtime() {
  install_text_recognition_hooks({});
  install_chinese_ner_builder({});
  clear_basic_and_deferred_models();
  for (std::string_view id : kFeatureModelIds) release_feature_model(id);
  clear_ep_pins(kFeatureModelIds);
  // Tests build sessions under these ids too, and a failed GPU build pins its id to the CPU.
  // Without this line such a pin would leak into the next test.
  clear_ep_pins(kOtherTestIds);
  configure_onnx_acceleration(false);
  drain_gpu_infer_reports();
  // A path that does not exist closes the bundle.
  init_embedded_bundle("/nonexistent/vexilo-test-bundle.bin");
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexilo_model_runtime_XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the buffer itself, so `pattern` holds the real folder
  // name only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload reports failure without throwing, which matters inside a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // The old value is copied before setenv, which may invalidate the pointer from getenv. An empty
  // optional means the variable was unset, which differs from set to an empty string.
  if (const char* old = std::getenv(name)) previous_ = old;
  ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

// Members are built in declaration order: the folder, then both variables, so the environment is
// in place before the body writes and opens the bundle. Destruction runs in reverse, so the folder
// goes last.
OpenTestBundle::OpenTestBundle(const std::map<std::string, std::vector<uint8_t>>& entries)
    : key_(kBundleKeyVariable, kTestBundleKeyHex), label_(kBundleLabelVariable, kTestBundleLabel) {
  BundleWriter writer;
  for (const auto& [path, bytes] : entries) writer.entry(path, bytes);
  const auto file = folder_.path() / "vxai.bin";
  writer.write(file);
  init_embedded_bundle(file.string());
}

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string test_model(std::string_view relative) { return model_in("VEXILO_TEST_MODELS_DIR", relative); }

std::string model_in(std::string_view key, std::string_view relative) {
  return (std::filesystem::path(vexilo::test_path(key)) / relative).string();
}

std::vector<float> affine_input(float start) { return ramp(3 * 8 * 8, start); }

std::vector<float> affine_expected(float start) {
  std::vector<float> values = affine_input(start);
  // Quarter steps of this size are exact in float, so tests can compare with ==: -2.75 gives
  // exactly -4.5.
  for (float& v : values) v = 2 * v + 1;
  return values;
}

std::expected<std::vector<float>, std::string> run_affine(SessionSlotCell& slot, float start) {
  // CreateTensor wraps this buffer without copying it, so the vector has to outlive the run.
  std::vector<float> input = affine_input(start);
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::vector<float>, std::string> {
    const std::array<int64_t, 4> shape{1, 3, 8, 8};
    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    std::array<Ort::Value, 1> inputs{
        Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), shape.data(), shape.size())};
    auto outputs = session.run(inputs);
    if (!outputs) return std::unexpected(outputs.error());
    const float* data = (*outputs)[0].GetTensorData<float>();
    return std::vector<float>(data, data + input.size());
  });
}

std::expected<std::vector<int64_t>, std::string> run_shape(SessionSlotCell& slot, std::vector<int64_t> shape) {
  // The int64_t{1} seed keeps the product in 64 bits and gives one element for an empty shape; {1,
  // 3, 8, 8} gives 192.
  const auto count = static_cast<size_t>(std::accumulate(shape.begin(), shape.end(), int64_t{1}, std::multiplies<>()));
  std::vector<float> input = ramp(count, 0);
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::vector<int64_t>, std::string> {
    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    std::array<Ort::Value, 1> inputs{
        Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), shape.data(), shape.size())};
    auto outputs = session.run(inputs);
    if (!outputs) return std::unexpected(outputs.error());
    return (*outputs)[0].GetTensorTypeAndShapeInfo().GetShape();
  });
}

}  // namespace engine::testing
