// Generated photos whose faces are bright red discs (what the contract detector sees as a face) and the
// contract models of face restoration, loaded into an emptied model runtime.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/model_records.h"

namespace engine::testing {

struct RedFace {
  float x = 0;
  float y = 0;
  float radius = 16;
};

// A smooth colour photo (red kept low so only the faces are detected) with a red disc per face whose edge
// falls off over 12 pixels, so resampling there and back moves values by a few levels at most.
Rgb8Image red_face_photo(uint32_t width, uint32_t height, const std::vector<RedFace>& faces);

// A face with box and five key points: eyes `eyes` apart around (cx, cy).
DetectedFace face_with_points(float cx, float cy, float eyes);

class FaceRestorationModelsTest : public ModelRuntimeTest {
 protected:
  // codeformer/<file> as face_restoration.
  std::shared_ptr<SquareInputModel> load_restoration(std::string_view file = "codeformer.onnx");
  void load_detector();
  void load_landmarks();
  void load_parsing();

  // Writes the image as PNG (or JPEG when the name ends in .jpg) into the test's folder; answers the path.
  std::string write_photo(const std::string& name, const Rgb8Image& image);

  TempFolder folder;
};

}  // namespace engine::testing
