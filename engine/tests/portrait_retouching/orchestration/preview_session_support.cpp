#include "portrait_retouching/orchestration/preview_session_support.h"

#include <filesystem>
#include <stdexcept>

#include "models/load_model.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "support/jpeg_test_images.h"
#include "vexilo_test_paths.h"

namespace engine::testing {

void PreviewSessionTest::SetUp() {
  ModelRuntimeTest::SetUp();
  release_all_preview_sessions();
}

void PreviewSessionTest::TearDown() {
  release_all_preview_sessions();
  ModelRuntimeTest::TearDown();
}

std::string PreviewSessionTest::write_photo(const std::string& name, uint32_t width, uint32_t height,
                                            uint16_t orientation) {
  std::vector<uint8_t> jpeg = tj_encode(gradient_image(width, height), 2, 90);
  if (orientation != 0) jpeg = with_exif_orientation(jpeg, orientation);
  const std::string path = folder_path(name);
  write_bytes(path, jpeg);
  return path;
}

std::string PreviewSessionTest::folder_path(const std::string& name) const { return (_folder.path() / name).string(); }

void PreviewSessionTest::load_generator() {
  const auto loaded = load_model_by_id("portrait_generator", test_model("apbn/generator.onnx"), "");
  if (!loaded) throw std::runtime_error(loaded.error().text());
}

void PreviewSessionTest::load_face_detector() {
  const std::string path =
      (std::filesystem::path(vexilo::test_path("VEXILO_RETOUCH_DETECTOR_DIR")) / "face_detection.onnx").string();
  const auto loaded = load_model_by_id("face_detection", path, "face_detection.onnx");
  if (!loaded) throw std::runtime_error(loaded.error().text());
}

PackedSize packed_size(const std::vector<uint8_t>& packed) {
  if (packed.size() < 8) return {};
  const auto u32 = [&](std::size_t at) {
    return uint32_t{packed[at]} | uint32_t{packed[at + 1]} << 8 | uint32_t{packed[at + 2]} << 16 |
           uint32_t{packed[at + 3]} << 24;
  };
  return {u32(0), u32(4)};
}

}  // namespace engine::testing
