// Shared set-up of the preview session tests: an empty session map and model registry around each test,
// photos written as JPEG files into a temporary folder, and the contract models the sessions load.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "models/model_runtime_fixture.h"

namespace engine::testing {

class PreviewSessionTest : public ModelRuntimeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A gradient photo written as a JPEG (with an EXIF orientation when given) under `name`.
  std::string write_photo(const std::string& name, uint32_t width, uint32_t height, uint16_t orientation = 0);
  // A grey photo with a bright red disc in its middle, where the contract detector reports faces.
  std::string write_face_photo(const std::string& name, uint32_t width, uint32_t height);
  std::string folder_path(const std::string& name) const;

  static void load_generator();
  static void load_face_detector();
  static void load_skin_segmentation();

 private:
  TempFolder _folder;
};

// Width and height of a packed preview.
struct PackedSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PackedSize&) const = default;
};
PackedSize packed_size(const std::vector<uint8_t>& packed);

}  // namespace engine::testing
