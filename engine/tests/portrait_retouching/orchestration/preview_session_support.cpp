/*
 * Supports the preview session tests with clean sessions, small JPEG photos in a temporary folder
 * and the models a test asks for. Sessions are released before and after each test, because they
 * outlive a single test object. Photos are drawn in memory, encoded and written, and the returned
 * path is what a test passes on. Model loaders throw on failure, which ends the test at the cause.
 */
#include "portrait_retouching/orchestration/preview_session_support.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "models/load_model.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "support/jpeg_test_images.h"
#include "vexilo_test_paths.h"

namespace engine::testing {

// The base fixture is set up first, and TearDown runs in reverse, so sessions are released while
// the base fixture is still in place.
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
  // Orientation 0 means that no EXIF orientation is added at all.
  if (orientation != 0) jpeg = with_exif_orientation(jpeg, orientation);
  const std::string path = folder_path(name);
  write_bytes(path, jpeg);
  return path;
}

// Draws one skin-coloured disc in the middle of a dark, flat background, as a target for the face
// detector.
std::string PreviewSessionTest::write_face_photo(const std::string& name, uint32_t width, uint32_t height) {
  Rgb8Image photo{width, height, std::vector<uint8_t>(std::size_t{width} * height * 3)};
  // The shorter side sets the size: 560 pixels give a radius of 20.
  const float radius = static_cast<float>(std::min(width, height)) / 28.0f;  // a few faces, not dozens
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const float dx = static_cast<float>(x) - width / 2.0f;
      const float dy = static_cast<float>(y) - height / 2.0f;
      const bool disc = dx * dx + dy * dy < radius * radius;
      uint8_t* pixel = &photo.pixels[(std::size_t{y} * width + x) * 3];
      pixel[0] = disc ? 235 : 60;
      // Green varies from 150 to 189 along the diagonals, so the disc is not a flat patch.
      pixel[1] = disc ? static_cast<uint8_t>(150 + (x + y) % 40) : 70;
      pixel[2] = disc ? 120 : 80;
    }
  const std::string path = folder_path(name);
  write_bytes(path, tj_encode(photo, 0, 95));
  return path;
}

std::string PreviewSessionTest::folder_path(const std::string& name) const { return (_folder.path() / name).string(); }

void PreviewSessionTest::load_generator() {
  const auto loaded = load_model_by_id("portrait_generator", test_model("apbn/generator.onnx"), "");
  if (!loaded) throw std::runtime_error(loaded.error().text());
}

void PreviewSessionTest::load_face_detector() {
  // The detector lies in a configured folder of its own, not among the models found by test_model.
  const std::string path =
      (std::filesystem::path(vexilo::test_path("VEXILO_RETOUCH_DETECTOR_DIR")) / "face_detection.onnx").string();
  const auto loaded = load_model_by_id("face_detection", path, "face_detection.onnx");
  if (!loaded) throw std::runtime_error(loaded.error().text());
}

void PreviewSessionTest::load_skin_segmentation() {
  const auto loaded = load_model_by_id("skin_seg", test_model("apbn/skin_segmentation.onnx"), "");
  if (!loaded) throw std::runtime_error(loaded.error().text());
}

// Reads the two leading 32-bit numbers, lowest byte first. Fewer than 8 bytes give a
// value-initialised result instead of a read past the end.
PackedSize packed_size(const std::vector<uint8_t>& packed) {
  if (packed.size() < 8) return {};
  const auto u32 = [&](std::size_t at) {
    // Each byte is widened before its shift, since a plain byte would become a signed int and 128
    // or more shifted by 24 would not fit. Bytes 44, 1, 0, 0 give 44 + 256 = 300.
    return uint32_t{packed[at]} | uint32_t{packed[at + 1]} << 8 | uint32_t{packed[at + 2]} << 16 |
           uint32_t{packed[at + 3]} << 24;
  };
  return {u32(0), u32(4)};
}

}  // namespace engine::testing
