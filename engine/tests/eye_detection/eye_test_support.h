// Shared pieces of the eye tests: the generated contract models loaded into the registry by id, and
// photos of coloured patches. The test models key on colour: the face mesh spreads the eyes by the red
// share of the aligned face (no red: collapsed eyes), the classifier calls an eye open by its green share,
// and the detector finds faces where red is bright.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "support/image_fixtures.h"

namespace engine::testing {

std::string eye_model_path(std::string_view file);

// Loads the file under the model id; fails the test when the load fails.
void load_eye_model(const std::string& model_id, std::string_view file);

// Every test starts and ends with no model loaded.
class EyeModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // eye_classifier.onnx and face_mesh.onnx.
  void load_eye_models();
  SlotModel& model(const std::string& model_id);
};

struct Patch {
  uint32_t x;
  uint32_t y;
  uint32_t width;
  uint32_t height;
  std::array<uint8_t, 3> colour;
};

Rgb8Image patched_photo(uint32_t width, uint32_t height, std::array<uint8_t, 3> background,
                        const std::vector<Patch>& patches);

// The photo as a lossless PNG in the folder.
std::string write_png(const TempFolder& folder, std::string_view name, const Rgb8Image& image);

inline constexpr std::array<uint8_t, 3> kBlack{0, 0, 0};
inline constexpr std::array<uint8_t, 3> kRed{255, 0, 0};      // eyes found, judged closed
inline constexpr std::array<uint8_t, 3> kYellow{255, 255, 0};  // eyes found, judged open

}  // namespace engine::testing
