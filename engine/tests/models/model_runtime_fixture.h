// The model registry, the provider policy, the report queue and the bundle are process-wide: each test of
// the model runtime starts and ends with all of them empty, GPU acceleration off and no pins.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/onnx_runtime/session_slot.h"

namespace engine::testing {

void reset_model_runtime();

class ModelRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_model_runtime(); }
  void TearDown() override { reset_model_runtime(); }
};

// A generated test model: <test models folder>/<relative>.
std::string test_model(std::string_view relative);
// A model file under the folder the build gave this program as the test path `key`: <folder>/<relative>.
std::string model_in(std::string_view key, std::string_view relative);

// The affine test model ("input" [1,3,8,8], output 2x + 1) run on a ramp from `start`.
std::vector<float> affine_input(float start);
std::expected<std::vector<float>, std::string> run_affine(SessionSlotCell& slot, float start);
// What run_affine answers for `start` when the model computes.
std::vector<float> affine_expected(float start);

// A fresh folder under the temporary folder, removed with its contents at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for its lifetime, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A bundle of the given entries (relative path to bytes), written under the test key and opened as the
// process's bundle. The fixture's reset closes it.
class OpenTestBundle {
 public:
  explicit OpenTestBundle(const std::map<std::string, std::vector<uint8_t>>& entries);

 private:
  TempFolder folder_;
  ScopedEnv key_;
  ScopedEnv label_;
};

std::vector<uint8_t> file_bytes(const std::filesystem::path& path);

// Runs any session on one float tensor of `shape` filled with a ramp; answers the first output's shape.
std::expected<std::vector<int64_t>, std::string> run_shape(SessionSlotCell& slot, std::vector<int64_t> shape);

}  // namespace engine::testing
