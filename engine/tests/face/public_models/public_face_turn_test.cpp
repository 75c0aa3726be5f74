// Side faces of real people through the group-photo import on the public models: a face a photographer calls
// frontal, turned up to about 20 degrees, stays under the side-face mark; a face turned clearly aside is past
// it, in every copy (as taken, mirrored, at double size, darkened). How far each face is turned is measured on
// the face mesh's three-dimensional points (mesh_turn.h), and the table's verdict holds only where that measure
// agrees with it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "face/public_models/mesh_turn.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/public_model_bridge_runs.h"
#include "face/public_models/real_photos.h"
#include "models/model_runtime_fixture.h"

namespace engine::testing {
namespace {

constexpr float kSideFaceMarkFrom = 0.72f;
constexpr float kFrontalDegrees = 20;  // a photographer's frontal face is turned no further
constexpr float kTurnedDegrees = 25;  // from here a face is clearly turned aside

struct PersonTurn {
  std::string file;
  bool turned;
};

struct TurnPhoto {
  std::string name;
  Rgb8Image image;
  bool turned;
};

std::vector<TurnPhoto> turn_photos() {
  const std::vector<PersonTurn> people = {{skimage_photo("astronaut.png"), false},
                                            {facedetect_photo("grace_hopper_512x512.jpg"), false},
                                            {opencv_doc_photo("227943776_1.jpg"), false},
                                            {opencv_doc_photo("230501201_1.jpg"), false},
                                            {skimage_photo("camera.png"), true}};
  std::vector<TurnPhoto> photos;
  for (const PersonTurn& person : people) {
    const Rgb8Image photo = read_real_photo(person.file);
    photos.push_back({person.file, photo, person.turned});
    photos.push_back({person.file + " mirrored", mirrored(photo), person.turned});
    photos.push_back({person.file + " at double size", scaled(photo, 2.0f), person.turned});
    photos.push_back({person.file + " darkened", brightened(photo, 0.5f), person.turned});
  }
  return photos;
}

const DetectedFace* largest_found(const std::vector<DetectedFace>& faces) {
  const DetectedFace* best = nullptr;
  for (const DetectedFace& face : faces) {
    if (!best || face.box.width > best->box.width) best = &face;
  }
  return best;
}

TEST(PublicHeadPose, FacesTurnedUpToTwentyDegreesCarryNoSideFaceMarkAndClearlyTurnedOnesDo) {
  load_public_face_models();
  TempFolder folder;
  const std::vector<TurnPhoto> photos = turn_photos();
  std::vector<Rgb8Image> images;
  for (const TurnPhoto& photo : photos) images.push_back(photo.image);
  const auto imported = run_group_photo_import(write_jpegs(folder, images), false);
  ASSERT_TRUE(imported) << imported.error();
  ASSERT_EQ(imported->image_results.size(), photos.size());
  for (size_t i = 0; i < photos.size(); ++i) {
    SCOPED_TRACE(photos[i].name);
    const DetectedFace* face = largest_found(imported->image_results[i].faces);
    ASSERT_NE(face, nullptr);
    const std::optional<float> turn = mesh_turn_degrees(photos[i].image, *face);
    ASSERT_TRUE(turn && face->yaw_deg);
    if (photos[i].turned) {
      EXPECT_GE(*turn, kTurnedDegrees) << "not a clearly turned face";
      EXPECT_GE(*face->yaw_deg, kSideFaceMarkFrom) << "turned by " << *turn << " degrees";
    } else {
      EXPECT_LE(*turn, kFrontalDegrees) << "not a frontal face";
      EXPECT_LT(*face->yaw_deg, kSideFaceMarkFrom) << "turned by " << *turn << " degrees";
    }
  }
}

}  // namespace
}  // namespace engine::testing
