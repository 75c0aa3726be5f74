// Real photos that Debian packages ship (python3-skimage's samples, facedetect's examples that set-up takes
// out of its package), their variants and group shots composed from them, with where their faces are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine::testing {

// A photo read from its file; fails the test (and answers an empty image) when it cannot be read.
Rgb8Image read_real_photo(const std::string& path);

std::string skimage_photo(const std::string& name);   // astronaut.png, camera.png
std::string facedetect_photo(const std::string& name);  // grace_hopper_512x512.jpg, 640px-IceBlock...

Rgb8Image mirrored(const Rgb8Image& image);
Rgb8Image scaled(const Rgb8Image& image, float factor);
// Every sample times `gain`, rounded and kept within 0..255.
Rgb8Image brightened(const Rgb8Image& image, float gain);
Rgb8Image cropped(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// One person of a group shot: `portrait` scaled to `height` pixels high with its top left corner at x, y;
// `face` is the face's box in the portrait, so the shot knows where it lands.
struct Placement {
  const Rgb8Image* portrait;
  FaceBox face;
  uint32_t x;
  uint32_t y;
  uint32_t height;
};

struct GroupShot {
  Rgb8Image image;
  std::vector<FaceBox> faces;  // where each placed face lies in the shot
};

// The portraits pasted in order onto a width × height canvas of a flat blue-grey.
GroupShot compose_group_shot(uint32_t width, uint32_t height, const std::vector<Placement>& people);

}  // namespace engine::testing
