// Face parts drawn by hand on real photos, in photo pixels, for checking a face parser against something it
// was not built from. Each polygon keeps a pixel or two inside its part's edge, so all its pixels belong to
// the part whatever the exact outline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/public_models/mesh_regions.h"

namespace engine::testing {

// The parser's classes; the brows and eyes "a" lie on the image's left.
inline constexpr uint32_t kSkinClass = 1;
inline constexpr uint32_t kBrowAClass = 2;
inline constexpr uint32_t kBrowBClass = 3;
inline constexpr uint32_t kEyeAClass = 4;
inline constexpr uint32_t kEyeBClass = 5;
inline constexpr uint32_t kNoseClass = 10;
inline constexpr uint32_t kUpperLipClass = 12;
inline constexpr uint32_t kLowerLipClass = 13;

struct DrawnPart {
  std::string name;
  uint32_t label;
  std::vector<FacePoint> polygon;
};

// skimage's astronaut.png: brows, eyes, nose, the upper lip of her open smile, and skin on the forehead and both
// cheeks.
std::vector<DrawnPart> astronaut_drawn_parts();
// facedetect's grace_hopper_512x512.jpg: eyes behind the glasses, nose, the lower lip of her closed mouth and
// both cheeks (her brows lie under the frame).
std::vector<DrawnPart> hopper_drawn_parts();

// The parts as they lie in the photo mirrored: x becomes width - x, and what was on the image's left is "b".
std::vector<DrawnPart> mirrored_parts(const std::vector<DrawnPart>& parts, uint32_t width);

// The pixels of a width × height photo inside the part's polygon.
PixelRegion drawn_region(const DrawnPart& part, uint32_t width, uint32_t height);

}  // namespace engine::testing
