// The real U²-Netp saliency model, when set-up has fetched it: loaded by its id and run once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/gpu_recovery.h"
#include "models/registry/loaded_models.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// Used twice: to find the file under the models folder, and as the relative path handed to the
// loader.
constexpr std::string_view kRelativePath = "u2net/u2net_human_seg_fp16.onnx";
constexpr int64_t kSide = 320;

// The inherited reset empties the registry first, so the model found under "saliency" is the one
// this test loaded.
class SaliencySmokeTest : public ModelRuntimeTest {};

// A bright disc on a dark ground, ImageNet-normalised, planar RGB.
std::vector<float> disc_image() {
  constexpr std::array<float, 3> mean{0.485f, 0.456f, 0.406f};
  constexpr std::array<float, 3> std_dev{0.229f, 0.224f, 0.225f};
  std::vector<float> planes(3 * kSide * kSide);
  for (int64_t y = 0; y < kSide; ++y) {
    for (int64_t x = 0; x < kSide; ++x) {
      const int64_t dx = x - kSide / 2;
      const int64_t dy = y - kSide / 2;
      // The disc has a radius of 80 pixels around (160, 160). The point (5, 5), compared at the
      // end, lies far outside it.
      const float v = dx * dx + dy * dy < 80 * 80 ? 0.95f : 0.05f;
      // One whole plane per channel: channel 1 starts at index 320 × 320 = 102400. In channel 0
      // the disc becomes about 2.03 and the ground about -1.90.
      for (int c = 0; c < 3; ++c) planes[(c * kSide + y) * kSide + x] = (v - mean[c]) / std_dev[c];
    }
  }
  return planes;
}

TEST_F(SaliencySmokeTest, LoadsByItsIdAndRunsOnce) {
  const auto path = std::filesystem::path(vexilo::test_path("VEXILO_SOURCE_DIR")) / ".deps/models" / kRelativePath;
  // The model is fetched separately, so a machine without it skips the test and does not fail.
  if (!std::filesystem::exists(path)) {
    GTEST_SKIP() << "the saliency model is not at " << path << "; scripts/setup.sh fetches it";
  }
  const auto loaded = load_model_api("saliency", path.string(), std::string(kRelativePath));
  ASSERT_TRUE(loaded) << loaded.error().text();
  const auto model = get_loaded_model_as<ModelKind::saliency>("saliency");
  ASSERT_TRUE(model);

  // Declared outside the callbacks because the tensor only points into this buffer, which must
  // stay alive through the run.
  std::vector<float> image = disc_image();
  const auto map = run_with_gpu_recovery("saliency", [&] {
    return run_in_slot(*model->slot, [&](ModelSession& session) -> std::expected<std::vector<float>, std::string> {
      const std::array<int64_t, 4> shape{1, 3, kSide, kSide};
      const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
      std::array<Ort::Value, 1> inputs{
          Ort::Value::CreateTensor<float>(memory, image.data(), image.size(), shape.data(), shape.size())};
      auto outputs = session.run(inputs);
      if (!outputs) return std::unexpected(outputs.error());
      const auto info = (*outputs)[0].GetTensorTypeAndShapeInfo();
      // Checked before the copy below, which reads 102400 floats whatever the output's real size.
      if (info.GetElementCount() != static_cast<size_t>(kSide * kSide)) return std::unexpected("unexpected map size");
      const float* data = (*outputs)[0].GetTensorData<float>();
      return std::vector<float>(data, data + kSide * kSide);
    });
  });
  ASSERT_TRUE(map) << map.error().text();
  // minmax needs at least one element; the size check inside the run guarantees that.
  const auto [low, high] = std::ranges::minmax(*map);
  EXPECT_GE(low, 0.0f);
  EXPECT_LE(high, 1.0f);
  // The disc stands out from the ground.
  EXPECT_GT((*map)[(kSide / 2) * kSide + kSide / 2], (*map)[5 * kSide + 5]);
}

}  // namespace
}  // namespace engine::testing
