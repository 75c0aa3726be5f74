#include "face/public_models/few_people_photos.h"

#include <algorithm>
#include <cmath>

namespace engine::testing {
namespace {

constexpr uint32_t kCollageColumns = 3;
constexpr uint32_t kCollageRows = 2;
constexpr uint32_t kCellWidth = kFewPeopleWidth / kCollageColumns;
constexpr uint32_t kCellHeight = kFewPeopleHeight / kCollageRows;

uint32_t scaled_side(uint32_t side, float factor) {
  return static_cast<uint32_t>(std::lround(static_cast<float>(side) * factor));
}

// `photo` scaled to cover a cell and cut to it about its centre.
Rgb8Image cell_of(const Rgb8Image& photo) {
  const float factor = std::max(static_cast<float>(kCellWidth) / static_cast<float>(photo.width),
                                static_cast<float>(kCellHeight) / static_cast<float>(photo.height));
  const Rgb8Image cover = scaled(photo, factor);
  const uint32_t width = std::min(cover.width, kCellWidth);
  const uint32_t height = std::min(cover.height, kCellHeight);
  return cropped(cover, (cover.width - width) / 2, (cover.height - height) / 2, width, height);
}

// The photos cell by cell, rows first, onto a 1920 × 1440 picture (a cell left without a photo stays black).
Rgb8Image collage(const std::vector<Rgb8Image>& photos) {
  Rgb8Image picture{kFewPeopleWidth, kFewPeopleHeight,
                    std::vector<uint8_t>(size_t{kFewPeopleWidth} * kFewPeopleHeight * 3)};
  for (size_t i = 0; i < photos.size() && i < kCollageColumns * kCollageRows; ++i) {
    const Rgb8Image cell = cell_of(photos[i]);
    const auto x0 = static_cast<uint32_t>(i % kCollageColumns) * kCellWidth;
    const auto y0 = static_cast<uint32_t>(i / kCollageColumns) * kCellHeight;
    for (uint32_t r = 0; r < cell.height; ++r) {
      std::copy_n(cell.pixels.data() + size_t{r} * cell.width * 3, size_t{cell.width} * 3,
                  picture.pixels.data() + (size_t{y0 + r} * picture.width + x0) * 3);
    }
  }
  return picture;
}

}  // namespace

GroupShot enlarged(const GroupShot& shot, float factor) {
  GroupShot out{scaled(shot.image, factor), {}, shot.portrait_of_face};
  for (const FaceBox& face : shot.faces) out.faces.push_back(scaled_box(face, factor));
  return out;
}

FewPeopleSources::FewPeopleSources()
    : astronaut(read_real_photo(skimage_photo("astronaut.png"))),
      astronaut_wide(cropped(astronaut, 0, 0, 512, 384)),
      hopper(read_real_photo(facedetect_photo("grace_hopper_512x512.jpg"))) {
  for (const char* name : {"coffee.png", "chelsea.png", "rocket.jpg", "motorcycle_left.png", "hubble_deep_field.jpg"}) {
    scenery.push_back(read_real_photo(skimage_photo(name)));
  }
  scenery.push_back(read_real_photo(facedetect_photo("640px-IceBlockNearJoekullsarlon.jpg")));
}

std::vector<FewPeoplePicture> few_people_pictures(const FewPeopleSources& s) {
  const Portraits& p = s.portraits;
  const float wide = static_cast<float>(kFewPeopleWidth) / static_cast<float>(s.astronaut_wide.width);
  return {
      // The astronaut's photo, its only face about 430 pixels wide.
      {"astronaut",
       compose_group_shot(kFewPeopleWidth, kFewPeopleHeight,
                          {{&s.astronaut_wide, kAstronautFace, 0, 0, scaled_side(s.astronaut_wide.height, wide)}})},
      // Three people from the waist up in front of a wall of photos, faces 330 to 470 pixels high.
      {"three_people",
       compose_group_shot(collage(s.scenery), {{&p.astronaut, p.astronaut_face, 40, 400, 1000},
                                               {&p.hopper, p.hopper_face, 660, 460, 800},
                                               {&p.astronaut_mirrored, p.astronaut_mirrored_face, 1380, 420, 900}})},
      // Six photos side by side, the astronaut's and Grace Hopper's among them.
      {"collage",
       compose_group_shot(collage({s.scenery[0], s.scenery[2], s.scenery[1], s.scenery[3], s.scenery[5], s.scenery[4]}),
                          {{&s.astronaut, kAstronautFace, 0, 40, 640}, {&s.hopper, kHopperFace, 640, 760, 640}})},
  };
}

}  // namespace engine::testing
