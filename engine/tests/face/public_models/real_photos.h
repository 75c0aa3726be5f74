// Real photos that Debian packages ship (python3-skimage's samples, facedetect's examples that set-up takes
// out of its package), their variants and group shots composed from them, with where their faces are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine::testing {

// Where the faces and their features lie, read off the photos by eye.
inline constexpr FaceBox kAstronautFace{168, 62, 114, 128};
inline constexpr FaceBox kHopperFace{180, 125, 185, 210};
inline constexpr FaceBox kCameramanFace{185, 70, 90, 130};

// The eyes' centres (image left first), the nose tip, the mouth's corners and the box of its lips.
struct Features {
  FacePoint left_eye, right_eye, nose, left_mouth, right_mouth;
  FaceBox mouth;
  float tolerance;
};
inline constexpr Features kAstronautFeatures{{202, 101}, {246, 103}, {224, 127}, {203, 141}, {244, 141},
                                             {199, 136, 49, 18}, 7};
inline constexpr Features kHopperFeatures{{222, 172}, {303, 170}, {265, 222}, {237, 260}, {300, 258},
                                          {231, 249, 75, 22}, 10};

// A photo read from its file; fails the test (and answers an empty image) when it cannot be read.
Rgb8Image read_real_photo(const std::string& path);

std::string skimage_photo(const std::string& name);   // astronaut.png, camera.png
std::string facedetect_photo(const std::string& name);  // grace_hopper_512x512.jpg, 640px-IceBlock...
std::string opencv_doc_photo(const std::string& name);  // 227943776_1.jpg, 230501201_1.jpg: two portraits

Rgb8Image mirrored(const Rgb8Image& image);
Rgb8Image scaled(const Rgb8Image& image, float factor);
// Every sample times `gain`, rounded and kept within 0..255.
Rgb8Image brightened(const Rgb8Image& image, float gain);
// Red, green and blue times their own gains, rounded and kept within 0..255: a cast of the light.
Rgb8Image tinted(const Rgb8Image& image, const std::array<float, 3>& gains);

// A light a photo is seen under, as the gains `tinted` takes.
struct Light {
  const char* name;
  std::array<float, 3> gains;
};
// The light as shot, warm indoor, cool and flash casts and darkened, in that order.
inline constexpr Light kLights[] = {{"as shot", {1.0f, 1.0f, 1.0f}},
                                    {"warm indoor", {1.1f, 0.93f, 0.62f}},
                                    {"cool", {0.78f, 0.95f, 1.15f}},
                                    {"flash", {1.08f, 1.08f, 1.2f}},
                                    {"darkened", {0.55f, 0.55f, 0.55f}}};
// The photo turned by `degrees` (clockwise on screen) about `centre`, at its own size; corners that come from
// outside repeat the edge.
Rgb8Image rotated(const Rgb8Image& image, FacePoint centre, float degrees);
Rgb8Image cropped(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// Where a box of a photo `width` pixels wide lands in its mirrored copy, and in a copy scaled by `factor`.
FaceBox mirrored_box(const FaceBox& box, uint32_t width);
FaceBox scaled_box(const FaceBox& box, float factor);

// The eyes centred on `eyes` painted shut: each eye's opening (rx × ry) covered with the skin below it and
// a dark lash line curving along the closed lid.
Rgb8Image with_eyes_painted_shut(const Rgb8Image& image, const std::vector<FacePoint>& eyes, float rx, float ry);
// The eyes centred on `eyes` painted over: a flat stroke of the skin below each eye, 2.6 rx × 2.6 ry, hides
// the eye, its lids and lashes.
Rgb8Image with_eyes_painted_over(const Rgb8Image& image, const std::vector<FacePoint>& eyes, float rx, float ry);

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
  std::vector<const Rgb8Image*> portrait_of_face;
};

// The portraits pasted in order onto a width × height canvas of a flat blue-grey.
GroupShot compose_group_shot(uint32_t width, uint32_t height, const std::vector<Placement>& people);
// The same onto `background`.
GroupShot compose_group_shot(Rgb8Image background, const std::vector<Placement>& people);

// The two portraits cut to the person, with their faces' boxes in the cut: from the astronaut's and Grace
// Hopper's photos, or from copies of them of the same size.
struct Portraits {
  Portraits();
  Portraits(const Rgb8Image& astronaut_photo, const Rgb8Image& hopper_photo);
  Rgb8Image astronaut;
  Rgb8Image hopper;
  Rgb8Image astronaut_mirrored;
  FaceBox astronaut_face;
  FaceBox astronaut_mirrored_face;
  FaceBox hopper_face;
};

// Three group shots of the portraits: large and small faces; a row of six equal small ones (the detector's
// 640 input sees them at 20-30 pixels); mixed sizes. Every face is at least 48 pixels high in the shot, the
// smallest face the engine embeds.
std::vector<GroupShot> group_shots(const Portraits& p);

}  // namespace engine::testing
