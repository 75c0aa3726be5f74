// Pictures of a few people with large faces, made from the real photos at 1920 × 1440 and enlarged 3.8 times to
// 7296 × 5472 as a 40-megapixel camera takes them: the astronaut's photo, three portraits in front of a collage
// of real photos, and a collage of real photos three of which hold a face.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "face/public_models/real_photos.h"

namespace engine::testing {

inline constexpr uint32_t kFewPeopleWidth = 1920;
inline constexpr uint32_t kFewPeopleHeight = 1440;
inline constexpr float kCameraEnlargement = 3.8f;  // 1920 × 1440 to 7296 × 5472

struct FewPeoplePicture {
  std::string name;
  GroupShot shot;  // at 1920 × 1440
};

// The real photos the pictures are made of, read once.
struct FewPeopleSources {
  FewPeopleSources();
  Portraits portraits;
  Rgb8Image astronaut;             // the whole photo
  Rgb8Image astronaut_wide;        // cut to 4:3 over her face
  Rgb8Image hopper;                // the whole photo
  std::vector<Rgb8Image> scenery;  // six photos without faces
};

std::vector<FewPeoplePicture> few_people_pictures(const FewPeopleSources& sources);

// `shot` with its image and its faces' boxes scaled by `factor`.
GroupShot enlarged(const GroupShot& shot, float factor);

}  // namespace engine::testing
