/*
 * Loads the test models into the process-wide registry and paints the photos that drive them. A
 * test built on the fixture starts with an empty registry, loads models by id, then fetches a
 * record by the same id, so loading has to come before the lookup. Photos are built in memory as
 * packed RGB and can be written out as PNG for code that reads files.
 */
#include "eye_detection/eye_test_support.h"

#include <filesystem>

#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_lifecycle.h"
#include "vexilo_test_paths.h"

namespace engine::testing {

std::string eye_model_path(std::string_view file) {
  const std::string folder = file.starts_with("face_detection") ? vexilo::test_path("VEXILO_EYE_DETECTOR_DIR") : vexilo::test_path("VEXILO_EYE_MODELS_DIR");
  return (std::filesystem::path(folder) / file).string();
}

void load_eye_model(const std::string& model_id, std::string_view file) {
  const auto loaded = load_model_by_id(model_id, eye_model_path(file), std::string(file));
  // A fatal assertion returns from this function only, so the caller carries on after a failed
  // load.
  ASSERT_TRUE(loaded) << loaded.error().text();
}

void EyeModelTest::SetUp() { clear_basic_and_deferred_models(); }
void EyeModelTest::TearDown() { clear_basic_and_deferred_models(); }

void EyeModelTest::load_eye_models() {
  load_eye_model("eye_classifier", "eye_classifier.onnx");
  load_eye_model("face_mesh", "face_mesh.onnx");
}

SlotModel& EyeModelTest::model(const std::string& model_id) {
  const auto entry = get_loaded_model(model_id);
  if (!entry) throw std::runtime_error("model not loaded: " + model_id);
  // Any kind other than the first two is tried as a face detector; a record that does not fit
  // comes back null and is caught below.
  std::shared_ptr<SlotModel> record = entry->kind() == ModelKind::eye_classifier ? entry->as<ModelKind::eye_classifier>()
                                      : entry->kind() == ModelKind::face_mesh   ? entry->as<ModelKind::face_mesh>()
                                                                                : entry->as<ModelKind::face_detection>();
  if (!record) throw std::runtime_error("model of another kind: " + model_id);
  // The registry keeps the record alive until the fixture clears it.
  return *record;
}

Rgb8Image patched_photo(uint32_t width, uint32_t height, std::array<uint8_t, 3> background,
                        const std::vector<Patch>& patches) {
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  // size_t keeps the product from wrapping at 32 bits.
  for (size_t i = 0; i < size_t{width} * height; ++i) std::copy(background.begin(), background.end(), &image.pixels[i * 3]);
  for (const Patch& patch : patches) {
    // Patches are cut at the photo's edge: one at x 90, 20 wide, in a 100-pixel photo paints
    // columns 90 to 99. Where patches overlap, the later one wins.
    for (uint32_t y = patch.y; y < std::min(height, patch.y + patch.height); ++y) {
      for (uint32_t x = patch.x; x < std::min(width, patch.x + patch.width); ++x) {
        std::copy(patch.colour.begin(), patch.colour.end(), &image.pixels[(size_t{y} * width + x) * 3]);
      }
    }
  }
  return image;
}

std::string write_png(const TempFolder& folder, std::string_view name, const Rgb8Image& image) {
  // Bit depth 8 and PNG colour type 2 mean plain RGB, so a row is width × 3 bytes.
  return folder.write(name, png_file(image.width, image.height, 8, 2, png_rows(image.pixels, size_t{image.width} * 3)));
}

}  // namespace engine::testing
