// The group-photo import's search of large photos made from real photos, with the public detector: a 7680 × 4611
// mosaic of twelve group photos, where every real face is found, from the windows or from the whole-photo pass,
// and no other box is kept; and 40-megapixel photos on which the whole-photo pass, seeing them at 640 pixels,
// boxes a cat's face, a shape on a motorcycle or a pattern in a wall of photos, none of which is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "face/public_models/few_people_photos.h"
#include "face/public_models/public_face_models.h"

namespace engine::testing {
namespace {

constexpr uint32_t kMosaicColumns = 4;
constexpr uint32_t kMosaicCellWidth = 1920;
constexpr uint32_t kMosaicCellHeight = 1537;
constexpr uint8_t kMosaicGrey = 40;

// Each real face of `shot` has a box on it, and every box lies on a real face.
void expect_real_faces_only(const std::vector<DetectedFace>& found, const GroupShot& shot, const std::string& name) {
  for (size_t i = 0; i < shot.faces.size(); ++i) {
    EXPECT_NE(face_on(found, shot.faces[i]), nullptr) << name << " misses face " << i << ":" << boxes_of(found);
  }
  for (const DetectedFace& face : found) {
    const bool real = std::ranges::any_of(shot.faces, [&](const FaceBox& truth) { return face_on({face}, truth); });
    EXPECT_TRUE(real) << name << ": a box on no face:" << boxes_of({face});
  }
}

// The shots, each fitted into a cell of `columns` × rows cells on a dark grey, centred there.
GroupShot mosaic_of(const std::vector<GroupShot>& shots, uint32_t columns, uint32_t cell_width, uint32_t cell_height) {
  const auto rows = static_cast<uint32_t>((shots.size() + columns - 1) / columns);
  const uint32_t width = cell_width * columns;
  const uint32_t height = cell_height * rows;
  GroupShot mosaic{Rgb8Image{width, height, std::vector<uint8_t>(size_t{width} * height * 3, kMosaicGrey)}, {}, {}};
  for (size_t i = 0; i < shots.size(); ++i) {
    const float factor = std::min(static_cast<float>(cell_width) / static_cast<float>(shots[i].image.width),
                                  static_cast<float>(cell_height) / static_cast<float>(shots[i].image.height));
    const GroupShot cell = enlarged(shots[i], factor);
    const uint32_t x0 = static_cast<uint32_t>(i % columns) * cell_width + (cell_width - cell.image.width) / 2;
    const uint32_t y0 = static_cast<uint32_t>(i / columns) * cell_height + (cell_height - cell.image.height) / 2;
    for (uint32_t r = 0; r < cell.image.height; ++r) {
      std::copy_n(cell.image.pixels.data() + size_t{r} * cell.image.width * 3, size_t{cell.image.width} * 3,
                  mosaic.image.pixels.data() + (size_t{y0 + r} * width + x0) * 3);
    }
    for (const FaceBox& box : cell.faces) mosaic.faces.push_back({box.x + x0, box.y + y0, box.width, box.height});
  }
  return mosaic;
}

GroupShot mirrored_shot(const GroupShot& shot) {
  GroupShot out{mirrored(shot.image), {}, {}};
  for (const FaceBox& box : shot.faces) out.faces.push_back(mirrored_box(box, shot.image.width));
  return out;
}

// Twelve group photos: the three group shots as they are, darkened and mirrored, and the three pictures of a few
// people.
GroupShot twelve_group_photo_mosaic() {
  const FewPeopleSources sources;
  const Portraits dark(brightened(read_real_photo(skimage_photo("astronaut.png")), 0.6f),
                       brightened(read_real_photo(facedetect_photo("grace_hopper_512x512.jpg")), 0.6f));
  std::vector<GroupShot> shots = group_shots(sources.portraits);
  for (GroupShot& shot : group_shots(dark)) shots.push_back(std::move(shot));
  for (const FewPeoplePicture& picture : few_people_pictures(sources)) shots.push_back(picture.shot);
  for (const GroupShot& shot : group_shots(sources.portraits)) shots.push_back(mirrored_shot(shot));
  return mosaic_of(shots, kMosaicColumns, kMosaicCellWidth, kMosaicCellHeight);
}

class PublicLargePhotoSearch : public ::testing::Test {
 protected:
  void SetUp() override { load_public_face_models(); }
  std::shared_ptr<SlotModel> detector_ =
      public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx");
};

TEST_F(PublicLargePhotoSearch, AMosaicOfTwelveGroupPhotosKeepsEveryFaceAndNoOtherBox) {
  ASSERT_TRUE(detector_);
  const GroupShot mosaic = twelve_group_photo_mosaic();
  ASSERT_EQ(mosaic.image.width, 7680u);
  ASSERT_EQ(mosaic.image.height, 4611u);
  ASSERT_EQ(mosaic.faces.size(), 48u);
  expect_real_faces_only(import_windowed_search(*detector_, mosaic.image), mosaic, "the mosaic");
}

TEST_F(PublicLargePhotoSearch, TheWholePhotoPassOfLargePhotosKeepsNoBoxOnACatAMotorcycleOrAWallOfPhotos) {
  ASSERT_TRUE(detector_);
  const FewPeopleSources sources;
  const std::vector<FewPeoplePicture> pictures = few_people_pictures(sources);
  const auto at_camera_size = [&](const std::string& name) {
    const auto picture = std::ranges::find(pictures, name, &FewPeoplePicture::name);
    EXPECT_NE(picture, pictures.end()) << name;
    return picture == pictures.end() ? GroupShot{} : enlarged(picture->shot, kCameraEnlargement);
  };
  // A photo without a face enlarged to the camera's 7296 pixels across.
  const auto filling_the_photo = [](const Rgb8Image& photo) {
    const float factor = static_cast<float>(kFewPeopleWidth) * kCameraEnlargement / static_cast<float>(photo.width);
    return GroupShot{scaled(photo, factor), {}, {}};
  };
  const struct {
    const char* name;
    std::function<GroupShot()> shot;
  } cases[] = {
      {"six photos side by side, a cat, a motorcycle and two faces among them",
       [&] { return at_camera_size("collage"); }},
      {"three people before a wall of photos, mirrored", [&] { return mirrored_shot(at_camera_size("three_people")); }},
      {"a cat filling the photo", [&] { return filling_the_photo(sources.scenery[1]); }},
      {"a motorcycle filling the photo", [&] { return filling_the_photo(sources.scenery[3]); }},
  };
  for (const auto& c : cases) {
    const GroupShot shot = c.shot();
    ASSERT_GE(size_t{shot.image.width} * shot.image.height, size_t{35'000'000}) << c.name;
    expect_real_faces_only(import_windowed_search(*detector_, shot.image), shot, c.name);
  }
}

}  // namespace
}  // namespace engine::testing
