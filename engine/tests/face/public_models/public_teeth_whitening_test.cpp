// The teeth pass on real photos, their faces found and parsed by the models a fresh install has: every photo's
// whitened pixels, bit for bit, are the recorded ones, so that work done to make the pass faster cannot move a
// pixel unnoticed. The photos hold one face, and several (a group shot), so that the mouths of different faces
// share the pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "image/working_rgb.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/teeth_adjustment/teeth_whitening.h"

namespace engine::testing {
namespace {

constexpr float kDegree = 0.8f;

uint64_t fnv1a_of_floats(const std::vector<float>& values) {
  uint64_t hash = 14695981039346656037ull;
  for (const float v : values) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((bits >> shift) & 0xffu)) * 1099511628211ull;
  }
  return hash;
}

// Every face the public detector finds, parsed by the retouch's face parsing pass.
std::vector<RetouchFace> parsed_faces(const Rgb8Image& photo) {
  std::vector<RetouchFace> faces;
  for (const DetectedFace& found : detect_with_public_detector(photo))
    faces.push_back(retouch_face_from_detection(found));
  InferenceNeeds needs;
  needs.face_parsing = true;
  return build_inference_cache(loaded_retouch_models(), photo, faces, needs).faces;
}

struct PinnedPhoto {
  std::string name;
  Rgb8Image photo;
  size_t faces;
  uint64_t digest;  // FNV-1a of the whitened working pixels' bits
};

std::vector<PinnedPhoto> pinned_photos() {
  const Portraits portraits;
  std::vector<GroupShot> shots = group_shots(portraits);
  return {
      {"astronaut", read_real_photo(skimage_photo("astronaut.png")), 1, 11235377857042651949ull},
      {"hopper", read_real_photo(facedetect_photo("grace_hopper_512x512.jpg")), 1, 3516140099036336755ull},
      {"portrait 227943776", read_real_photo(opencv_doc_photo("227943776_1.jpg")), 1, 8584486447393839706ull},
      {"group shot of large and small faces", std::move(shots.front().image), shots.front().faces.size(),
       7553693996575377504ull},
  };
}

class PublicTeethWhitening : public ::testing::Test {
 protected:
  void SetUp() override {
    load_public_face_models();
    ASSERT_TRUE(public_model<ModelKind::generic>("face_parsing", "face_parsing/face_parser_fp16.onnx"));
  }
};

TEST_F(PublicTeethWhitening, TheWhitenedPixelsOfRealPhotosAreTheRecordedOnes) {
  for (const PinnedPhoto& pinned : pinned_photos()) {
    SCOPED_TRACE(pinned.name);
    const std::vector<RetouchFace> faces = parsed_faces(pinned.photo);
    ASSERT_EQ(faces.size(), pinned.faces);
    const WorkingRgb image = working_rgb_from_rgb8(pinned.photo);
    const auto whitened = whiten_teeth(faces, image, kDegree);
    ASSERT_TRUE(whitened.has_value()) << whitened.error();
    EXPECT_NE(whitened->data, image.data) << "no teeth were whitened: the pin would hold nothing";
    EXPECT_EQ(fnv1a_of_floats(whitened->data), pinned.digest);
  }
}

}  // namespace
}  // namespace engine::testing
