// Head pose of real faces through the group-photo import on the public models, as a fresh install runs it:
// faces seen straight on stay under the side-face, tilt, raised and lowered marks the best group photo
// window draws, in every copy and group shot; the same faces turned in the picture's plane read as tilted,
// never as turned aside; the cameraman, whose face is turned far aside, is past the side-face mark in every
// copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "face/public_models/public_model_bridge_runs.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "models/model_runtime_fixture.h"

namespace engine::testing {
namespace {

// The severities from which the window marks a face turned aside, tilted, raised or lowered.
constexpr float kSideFaceMark = 0.72f;
constexpr float kTiltMark = 0.9f;
constexpr float kPitchMark = 1.0f;
// The severity of a full side face, past the mark.
constexpr float kFullSideFace = 1.0f;

enum class Pose : uint8_t {
  frontal,  // seen straight on: no mark
  tilted,   // seen straight on, the photo turned about the face by 20 degrees: tilted, not turned aside
  turned,   // turned far aside
};

struct PosePhoto {
  std::string name;
  Rgb8Image image;
  std::vector<FaceBox> faces;
  Pose pose;
};

FacePoint centre_of(const FaceBox& box) { return {box.x + box.width / 2, box.y + box.height / 2}; }

std::vector<PosePhoto> pose_photos() {
  std::vector<PosePhoto> photos;
  const std::vector<std::tuple<std::string, std::string, FaceBox, Pose>> people = {
      {"astronaut", skimage_photo("astronaut.png"), kAstronautFace, Pose::frontal},
      {"hopper", facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace, Pose::frontal},
      {"cameraman", skimage_photo("camera.png"), kCameramanFace, Pose::turned}};
  for (const auto& [who, file, face, pose] : people) {
    const Rgb8Image photo = read_real_photo(file);
    photos.push_back({who, photo, {face}, pose});
    photos.push_back({who + " mirrored", mirrored(photo), {mirrored_box(face, photo.width)}, pose});
    photos.push_back({who + " at double size", scaled(photo, 2.0f), {scaled_box(face, 2.0f)}, pose});
    photos.push_back({who + " darkened", brightened(photo, 0.5f), {face}, pose});
    if (pose == Pose::frontal) {
      photos.push_back({who + " at half size", scaled(photo, 0.5f), {scaled_box(face, 0.5f)}, pose});
    }
    // Turned in the picture's plane about the face: by 8 degrees a face keeps its pose, by 20 a frontal one
    // is tilted.
    for (const float degrees : {-20.0f, -8.0f, 8.0f, 20.0f}) {
      const Pose rotated_pose = pose == Pose::frontal && std::fabs(degrees) > 10 ? Pose::tilted : pose;
      photos.push_back({fmt::format("{} rotated by {} degrees", who, degrees), rotated(photo, centre_of(face), degrees),
                        {face}, rotated_pose});
    }
  }
  const auto shots = group_shots(Portraits{});
  for (size_t s = 0; s < shots.size(); ++s) {
    photos.push_back({fmt::format("group shot {}", s), shots[s].image, shots[s].faces, Pose::frontal});
  }
  return photos;
}

std::string severities(const DetectedFace& face) {
  const auto text = [](const std::optional<float>& v) { return v ? fmt::format("{:.2f}", *v) : std::string("none"); };
  return fmt::format("yaw {} roll {} pitch {}", text(face.yaw_deg), text(face.roll_deg), text(face.pitch_deg));
}

TEST(PublicHeadPose, FrontalFacesStayUnderTheMarksTiltedOnesReadTiltedAndATurnedFaceIsPastTheSideFaceMark) {
  load_public_face_models();
  TempFolder folder;
  const std::vector<PosePhoto> photos = pose_photos();
  std::vector<Rgb8Image> images;
  for (const PosePhoto& photo : photos) images.push_back(photo.image);
  const auto imported = run_group_photo_import(write_jpegs(folder, images), false);
  ASSERT_TRUE(imported) << imported.error();
  const bridge::OgpImportPipelineBatchOutput& output = *imported;
  ASSERT_EQ(output.image_results.size(), photos.size());
  for (size_t i = 0; i < photos.size(); ++i) {
    const PosePhoto& photo = photos[i];
    const auto& found = output.image_results[i].faces;
    for (size_t f = 0; f < photo.faces.size(); ++f) {
      SCOPED_TRACE(fmt::format("{}, face {}", photo.name, f));
      const DetectedFace* face = face_on(found, photo.faces[f]);
      ASSERT_NE(face, nullptr) << boxes_of(found);
      ASSERT_TRUE(face->yaw_deg && face->roll_deg) << "no eye line: " << severities(*face);
      switch (photo.pose) {
        case Pose::turned:
          EXPECT_GE(*face->yaw_deg, kFullSideFace) << severities(*face);
          break;
        case Pose::tilted:
          EXPECT_LT(*face->yaw_deg, kSideFaceMark) << severities(*face);
          EXPECT_GE(*face->roll_deg, kTiltMark) << severities(*face);
          break;
        case Pose::frontal:
          EXPECT_LT(*face->yaw_deg, kSideFaceMark) << severities(*face);
          EXPECT_LT(*face->roll_deg, kTiltMark) << severities(*face);
          EXPECT_LT(std::fabs(face->pitch_deg.value_or(0)), kPitchMark) << severities(*face);
          break;
      }
    }
  }
}

}  // namespace
}  // namespace engine::testing
