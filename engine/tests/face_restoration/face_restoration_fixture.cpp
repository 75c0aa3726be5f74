/*
 * Builds synthetic photos and matching face records, and loads the models that the face
 * restoration tests run on. A test usually draws a photo with red discs, describes a face at the
 * same centre, loads the models it needs and passes all three to the code under test. Each loader
 * registers its file under a fixed model id, and the restoration loader also fetches the model
 * back from the registry under that id. Photos can also be written to the fixture's temporary
 * folder for tests that start from a path.
 */
#include "face_restoration/face_restoration_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// ASSERT_TRUE leaves just this helper, not the calling test, so a test that needs the restoration
// model still has to check the pointer it gets back.
void load(const std::string& model_id, const std::string& path) {
  const auto loaded = load_model_api(model_id, path, std::filesystem::path(path).filename().string());
  ASSERT_TRUE(loaded) << loaded.error().text();
}

std::string model_in(const char* key, const std::string& file) {
  return (std::filesystem::path(vexilo::test_path(key)) / file).string();
}

}  // namespace

Rgb8Image red_face_photo(uint32_t width, uint32_t height, const std::vector<RedFace>& faces) {
  Rgb8Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  constexpr float kFalloff = 12.0f;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
      // The background's red runs from 30 to just under 50 across the width, well below the 255 at
      // a disc's centre.
      float red = 30.0f + 20.0f * static_cast<float>(x) / static_cast<float>(width);
      for (const RedFace& f : faces) {
        const float d = std::hypot(static_cast<float>(x) - f.x, static_cast<float>(y) - f.y);
        // t is 1 inside the radius and falls to 0 twelve pixels further out. With radius 16 and
        // distance 22, t = (28 - 22) / 12 = 0.5.
        const float t = std::clamp((f.radius + kFalloff - d) / kFalloff, 0.0f, 1.0f);
        // t² × (3 - 2t) flattens the ramp at both ends, so the disc's edge has no kink; t = 0.5
        // gives 30 + 112.5 = 142.5. Taking the maximum instead of a sum keeps overlapping discs
        // within 255.
        red = std::max(red, 30.0f + 225.0f * t * t * (3 - 2 * t));
      }
      p[0] = static_cast<uint8_t>(std::lround(red));
      p[1] = static_cast<uint8_t>(60 + 120 * y / height);
      // The quotient stays below 100 because x is less than width, so the unsigned subtraction
      // can't drop under 61 or wrap.
      p[2] = static_cast<uint8_t>(160 - 100 * x / width);
    }
  }
  return image;
}

DetectedFace face_with_points(float cx, float cy, float eyes) {
  DetectedFace face;
  // The box is a square of side 2 × eyes around the centre. With eyes = 40 at (400, 300) it spans
  // 360 to 440 across, and the eyes lie at x = 380 and 420, y = 290.
  face.box = {cx - eyes, cy - eyes, 2 * eyes, 2 * eyes};
  face.score = 0.9f;
  face.landmarks = FaceLandmark{{cx - eyes / 2, cy - eyes / 4},  {cx + eyes / 2, cy - eyes / 4},
                                {cx, cy + eyes / 8},             {cx - eyes * 0.4f, cy + eyes * 0.6f},
                                {cx + eyes * 0.4f, cy + eyes * 0.6f}, {}};
  return face;
}

std::shared_ptr<SquareInputModel> FaceRestorationModelsTest::load_restoration(std::string_view file) {
  load("face_restoration", test_model("codeformer/" + std::string(file)));
  return get_loaded_model_as<ModelKind::face_restoration>("face_restoration");
}

void FaceRestorationModelsTest::load_detector() {
  load("face_detection", model_in("VEXILO_FR_DETECTOR_DIR", "face_detection.onnx"));
}

void FaceRestorationModelsTest::load_landmarks() {
  load("landmark_106", model_in("VEXILO_FACE_ANALYSIS_DIR", "landmark_106.onnx"));
}

void FaceRestorationModelsTest::load_parsing() {
  load("face_parsing", model_in("VEXILO_EYE_MODELS_DIR", "face_parsing.onnx"));
}

std::string FaceRestorationModelsTest::write_photo(const std::string& name, const Rgb8Image& image) {
  const bool jpeg = name.ends_with(".jpg");
  auto bytes = jpeg ? encode_jpeg_turbo(image, 0, 95.0f) : encode_png(to_decoded_image(Rgb8Image(image)));
  EXPECT_TRUE(bytes);
  const std::string path = (folder.path() / name).string();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the path is handed to a reader.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                              static_cast<std::streamsize>(bytes->size()));
  return path;
}

}  // namespace engine::testing
