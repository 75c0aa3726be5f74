// The eye state of real faces under other lights and pupils: open eyes read open whatever colour the pupil
// shows (lit red by a flash, with the flash's catch light, pale blue irises) and under warm, cool or dim light;
// the same eyes painted shut or painted over with skin still read closed. Four people: the astronaut and
// Grace Hopper, on whom the eye state was calibrated, and the two portraits of opencv-doc, which it never saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "face/eyes/face_eye_classification.h"
#include "face/eyes/service.h"
#include "face/public_models/painted_pupils.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "models/model_runtime_fixture.h"

namespace engine::testing {
namespace {

struct EyeLight {
  const char* name;
  std::array<float, 3> gains;
};
constexpr EyeLight kEyeLights[] = {{"as taken", {1, 1, 1}},
                             {"warm indoor light", {1.08f, 0.93f, 0.68f}},
                             {"cool light", {0.85f, 0.97f, 1.15f}},
                             {"shade", {0.55f, 0.6f, 0.72f}},
                             {"half the light", {0.5f, 0.5f, 0.5f}}};

struct EyeCase {
  std::string name;
  Rgb8Image photo;
  bool closed;
};

DetectedFace largest_face_of(const Rgb8Image& photo) {
  const auto faces = detect_with_public_detector(photo);
  EXPECT_FALSE(faces.empty());
  if (faces.empty()) return {};
  return *std::max_element(faces.begin(), faces.end(),
                           [](const auto& a, const auto& b) { return a.box.width < b.box.width; });
}

// The person's open eyes as taken and under each light, with natural and flash-lit pupils; mirrored with flash
// pupils; painted shut and painted over, as taken and under warm light.
std::vector<EyeCase> eye_cases(const std::string& file) {
  const Rgb8Image photo = read_real_photo(file);
  const auto eyes = mesh_eyes(photo, largest_face_of(photo));
  EXPECT_TRUE(eyes) << file << ": no face mesh";
  if (!eyes) return {};
  const std::vector<MeshEye> both(eyes->begin(), eyes->end());
  std::vector<FacePoint> centres;
  for (const MeshEye& eye : both) centres.push_back(eye.iris);
  const float rx = 0.55f * std::max(both[0].width, both[1].width);
  const float ry = 0.45f * rx;
  const std::vector<std::pair<const char*, Rgb8Image>> open_variants = {
      {"natural pupils", photo},
      {"red flash pupils", with_flash_pupils(photo, both, Pupils::red)},
      {"red flash pupils with a catch light", with_flash_pupils(photo, both, Pupils::red_with_catch_light)}};
  std::vector<EyeCase> cases;
  for (const EyeLight& light : kEyeLights) {
    for (const auto& [pupils, open] : open_variants) {
      cases.push_back({fmt::format("{}, {}", pupils, light.name), tinted(open, light.gains), false});
    }
    if (light.gains[2] < 0.7f || light.gains[0] > 1.01f || light.gains == kEyeLights[0].gains) {
      cases.push_back({fmt::format("painted shut, {}", light.name),
                       tinted(with_eyes_painted_shut(photo, centres, rx, ry), light.gains), true});
      cases.push_back({fmt::format("painted over, {}", light.name),
                       tinted(with_eyes_painted_over(photo, centres, rx, ry), light.gains), true});
    }
  }
  cases.push_back({"red flash pupils with a catch light, mirrored", mirrored(open_variants[2].second), false});
  return cases;
}

TEST(PublicEyeState, OpenEyesReadOpenWhateverThePupilsAndTheLightAndShutOnesClosed) {
  const auto mesh = public_model<ModelKind::face_mesh>("face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx");
  const auto classifier =
      public_model<ModelKind::eye_classifier>("eye_classifier", "eye_detection/eye_state_detection.qdq.U8S8.onnx");
  ASSERT_TRUE(mesh && classifier);
  const EyeModels models{*classifier, mesh.get()};
  for (const std::string& file : {skimage_photo("astronaut.png"), facedetect_photo("grace_hopper_512x512.jpg"),
                                  opencv_doc_photo("227943776_1.jpg"), opencv_doc_photo("230501201_1.jpg")}) {
    float lowest_open = 1;
    float highest_closed = 0;
    for (const EyeCase& c : eye_cases(file)) {
      SCOPED_TRACE(fmt::format("{}: {}", file, c.name));
      const FaceEyeResult result = classify_face_eyes(0, largest_face_of(c.photo), c.photo, {}, kDefaultClosedThreshold,
                                                      c.photo.width, c.photo.height, nullptr, models);
      ASSERT_TRUE(result.min_open_prob);
      const float open = *result.min_open_prob;
      EXPECT_EQ(result.closed, c.closed) << "lower open probability " << open;
      EXPECT_EQ(open > 0.5f, !c.closed) << "lower open probability " << open;
      (c.closed ? highest_closed : lowest_open) =
          c.closed ? std::max(highest_closed, open) : std::min(lowest_open, open);
    }
    fmt::print("{}: lowest open eye {:.3f}, highest closed eye {:.3f}\n", file, lowest_open, highest_closed);
  }
}

}  // namespace
}  // namespace engine::testing
