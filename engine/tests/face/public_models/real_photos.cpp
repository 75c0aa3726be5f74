/*
 * Reads photos into packed 8-bit RGB and derives test pictures from them: geometric and colour
 * variants, eyes covered with skin colour, and people pasted together into group shots. The
 * variants leave their source alone and return a new image. Face boxes go through the same shifts
 * and factors as the pixels, so a test knows where a face landed. Portraits cuts and mirrors two
 * photos, group_shots passes pointers to those cuts on, and compose_group_shot scales and pastes
 * them. The shots keep the pointers, so the Portraits object has to outlive any use of them.
 */
#include "face/public_models/real_photos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "image/open_image.h"
#include "image/resample.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

constexpr std::array<uint8_t, 3> kCanvas{90, 110, 130};

// Rows are packed without padding, three bytes a pixel: in an image 4 wide, pixel (1, 2) starts at
// byte (2 * 4 + 1) * 3 = 27. Nothing checks x and y, so callers keep them inside the image.
// Widening y first keeps the product out of 32-bit arithmetic.
uint8_t* pixel(Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels.data() + (size_t{y} * image.width + x) * 3;
}
const uint8_t* pixel(const Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels.data() + (size_t{y} * image.width + x) * 3;
}

}  // namespace

Rgb8Image read_real_photo(const std::string& path) {
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value; the failure is recorded and the caller goes on.
  auto decoded = open_image(path);
  EXPECT_TRUE(decoded) << path << ": " << (decoded ? "" : decoded.error().text())
                       << " (the real photos come from python3-skimage and scripts/setup.sh's test photo step)";
  return decoded ? to_rgb8(std::move(*decoded)) : Rgb8Image{};
}

std::string skimage_photo(const std::string& name) { return "/usr/lib/python3/dist-packages/skimage/data/" + name; }

std::string facedetect_photo(const std::string& name) {
  return vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/photos/" + name;
}

std::string opencv_doc_photo(const std::string& name) { return facedetect_photo(name); }

Rgb8Image mirrored(const Rgb8Image& image) {
  Rgb8Image out{image.width, image.height, std::vector<uint8_t>(image.pixels.size())};
  for (uint32_t y = 0; y < image.height; ++y) {
    // Three bytes move as one, so the channels keep their order while the columns swap: in a row
    // 256 wide, column 0 takes column 255.
    for (uint32_t x = 0; x < image.width; ++x) std::copy_n(pixel(image, image.width - 1 - x, y), 3, pixel(out, x, y));
  }
  return out;
}

// Each side is rounded by itself, so the proportions can shift by a fraction of a pixel: 320 x 360
// brought to a height of 110 has a width of 97.8, which becomes 98.
Rgb8Image scaled(const Rgb8Image& image, float factor) {
  const auto w = static_cast<uint32_t>(std::lround(static_cast<float>(image.width) * factor));
  const auto h = static_cast<uint32_t>(std::lround(static_cast<float>(image.height) * factor));
  return {w, h, resample_u8(image.pixels, image.width, image.height, 3, w, h, ResampleFilter::Lanczos3)};
}

Rgb8Image brightened(const Rgb8Image& image, float gain) { return tinted(image, {gain, gain, gain}); }

Rgb8Image tinted(const Rgb8Image& image, const std::array<float, 3>& gains) {
  Rgb8Image out = image;
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const float v = static_cast<float>(out.pixels[i]) * gains[i % 3];
    // The cap comes before the cast, as a float above 255 does not fit the byte: 240 * 1.2 = 288
    // is stored as 255. Only the upper end is held, so gains must not be negative.
    out.pixels[i] = static_cast<uint8_t>(std::min(255.0f, std::round(v)));
  }
  return out;
}

Rgb8Image rotated(const Rgb8Image& image, FacePoint centre, float degrees) {
  Rgb8Image out{image.width, image.height, std::vector<uint8_t>(image.pixels.size())};
  const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // Clamps while still in float, because converting a negative float to an unsigned integer is
  // undefined.
  const auto clamped = [](float v, uint32_t size) {
    return static_cast<uint32_t>(std::clamp(v, 0.0f, static_cast<float>(size - 1)));
  };
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      // The source of each output pixel, turned back by the angle about the centre; taken bilinearly.
      const float dx = static_cast<float>(x) - centre.x;
      const float dy = static_cast<float>(y) - centre.y;
      // Walking the output and looking up its source leaves no holes. At 90 degrees c is 0 and s
      // is 1, so the pixel 10 to the right of the centre reads the one 10 above it: the top turns
      // to the right, clockwise with y pointing down.
      const float sx = centre.x + c * dx + s * dy;
      const float sy = centre.y - s * dx + c * dy;
      const float fx = std::floor(sx);
      const float fy = std::floor(sy);
      const float wx = sx - fx;
      const float wy = sy - fy;
      // Both neighbours are clamped separately. Outside the photo they meet on the same edge
      // column, so the blend gives the edge colour whatever the weights are.
      const uint32_t x0 = clamped(fx, image.width), x1 = clamped(fx + 1, image.width);
      const uint32_t y0 = clamped(fy, image.height), y1 = clamped(fy + 1, image.height);
      for (size_t k = 0; k < 3; ++k) {
        const float top = (1 - wx) * pixel(image, x0, y0)[k] + wx * pixel(image, x1, y0)[k];
        const float bottom = (1 - wx) * pixel(image, x0, y1)[k] + wx * pixel(image, x1, y1)[k];
        pixel(out, x, y)[k] = static_cast<uint8_t>(std::lround((1 - wy) * top + wy * bottom));
      }
    }
  }
  return out;
}

// The rectangle must lie within the image: rows are copied whole, without clipping.
Rgb8Image cropped(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  Rgb8Image out{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t r = 0; r < height; ++r) std::copy_n(pixel(image, x, y + r), size_t{width} * 3, pixel(out, 0, r));
  return out;
}

// The old right edge becomes the new left one: x 168 and width 114 in a photo 512 wide give 512 -
// 168 - 114 = 230. Boxes measure edges, not pixel indices, hence no further 1 is taken off as in
// mirrored.
FaceBox mirrored_box(const FaceBox& box, uint32_t width) {
  return {static_cast<float>(width) - box.x - box.width, box.y, box.width, box.height};
}

FaceBox scaled_box(const FaceBox& box, float factor) {
  return {box.x * factor, box.y * factor, box.width * factor, box.height * factor};
}

namespace {

// Drops the fraction and turns negatives into 0: 7.9 gives 7, -3.2 gives 0. The upper bound is
// left to the callers.
uint32_t non_negative(float v) { return static_cast<uint32_t>(std::max(0.0f, v)); }

std::array<float, 3> mean_colour(const Rgb8Image& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  std::array<float, 3> sum{};
  uint32_t count = 0;
  for (uint32_t y = y0; y < std::min(y1, image.height); ++y) {
    for (uint32_t x = x0; x < std::min(x1, image.width); ++x, ++count) {
      for (size_t c = 0; c < 3; ++c) sum[c] += pixel(image, x, y)[c];
    }
  }
  // An empty rectangle, or one wholly outside the image, has a count of 0; dividing by 1 instead
  // gives black rather than NaN.
  for (float& v : sum) v /= static_cast<float>(std::max(count, 1u));
  return sum;
}

// The mean colour of the skin band 1.8 to 2.6 ry below the eye.
std::array<float, 3> skin_below(const Rgb8Image& image, FacePoint eye, float rx, float ry) {
  // For an eye at (222, 172) with rx 16 and ry 7 this covers columns 206 to 237 and rows 184 to
  // 189. The band starts below what either painter covers around that eye, 1.5 ry at most.
  return mean_colour(image, non_negative(eye.x - rx), non_negative(eye.y + 1.8f * ry), non_negative(eye.x + rx),
                     non_negative(eye.y + 2.6f * ry));
}

void paint_shut(Rgb8Image& image, FacePoint eye, float rx, float ry) {
  const auto skin = skin_below(image, eye, rx, ry);
  // Half of ry, but at least 2 pixels so that small eyes still get a visible line: ry 7 gives 3.5,
  // ry 3 gives 2.
  const float lash = std::max(2.0f, ry / 2);
  const uint32_t x1 = std::min(image.width, non_negative(eye.x + 1.3f * rx));
  const uint32_t y1 = std::min(image.height, non_negative(eye.y + 1.6f * ry));
  for (uint32_t y = non_negative(eye.y - 1.6f * ry); y < y1; ++y) {
    for (uint32_t x = non_negative(eye.x - 1.3f * rx); x < x1; ++x) {
      const float dx = (static_cast<float>(x) - eye.x) / (1.3f * rx);
      const float dy = (static_cast<float>(y) - eye.y) / (1.5f * ry);
      // The loops span a slightly larger rectangle; this test makes the patch an ellipse of half
      // axes 1.3 rx and 1.5 ry.
      if (dx * dx + dy * dy > 1) continue;
      // The closed lid's edge: a curve sagging below the eye's centre.
      const float lid = eye.y + 0.8f * ry * std::sqrt(std::max(0.0f, 1 - dx * dx * 1.4f));
      const bool on_lash = std::abs(static_cast<float>(y) - lid) < lash / 2 && std::abs(dx) < 0.8f;
      for (size_t c = 0; c < 3; ++c) {
        pixel(image, x, y)[c] = static_cast<uint8_t>(std::lround(skin[c] * (on_lash ? 0.35f : 1.0f)));
      }
    }
  }
}

// Unlike paint_shut it fills the whole rectangle in one colour and draws no lash. An eye at (222,
// 172) with rx 16 and ry 7 loses columns 201 to 241 and rows 162 to 180.
void paint_over(Rgb8Image& image, FacePoint eye, float rx, float ry) {
  const auto skin = skin_below(image, eye, rx, ry);
  const uint32_t x1 = std::min(image.width, non_negative(eye.x + 1.3f * rx));
  const uint32_t y1 = std::min(image.height, non_negative(eye.y + 1.3f * ry));
  for (uint32_t y = non_negative(eye.y - 1.3f * ry); y < y1; ++y) {
    for (uint32_t x = non_negative(eye.x - 1.3f * rx); x < x1; ++x) {
      for (size_t c = 0; c < 3; ++c) pixel(image, x, y)[c] = static_cast<uint8_t>(std::lround(skin[c]));
    }
  }
}

}  // namespace

Rgb8Image with_eyes_painted_over(const Rgb8Image& image, const std::vector<FacePoint>& eyes, float rx, float ry) {
  Rgb8Image out = image;
  for (const FacePoint& eye : eyes) paint_over(out, eye, rx, ry);
  return out;
}

Rgb8Image with_eyes_painted_shut(const Rgb8Image& image, const std::vector<FacePoint>& eyes, float rx, float ry) {
  Rgb8Image out = image;
  // The eyes share one copy, so a later eye takes its skin colour from a picture that already
  // holds the earlier patches.
  for (const FacePoint& eye : eyes) paint_shut(out, eye, rx, ry);
  return out;
}

GroupShot compose_group_shot(uint32_t width, uint32_t height, const std::vector<Placement>& people) {
  Rgb8Image canvas{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = kCanvas[i % 3];
  return compose_group_shot(std::move(canvas), people);
}

GroupShot compose_group_shot(Rgb8Image background, const std::vector<Placement>& people) {
  GroupShot shot{std::move(background), {}, {}};
  // Read from the shot, because background has been moved from by now.
  const uint32_t width = shot.image.width;
  const uint32_t height = shot.image.height;
  for (const Placement& p : people) {
    // The height alone sets the factor, which then serves the width and the face box too.
    const float factor = static_cast<float>(p.height) / static_cast<float>(p.portrait->height);
    const Rgb8Image person = scaled(*p.portrait, factor);
    for (uint32_t r = 0; r < person.height && p.y + r < height; ++r) {
      // Columns past the right edge are dropped: a person 300 wide at x 1700 of 1800 keeps 100.
      // The inner min stops the unsigned subtraction from wrapping when x lies beyond the canvas.
      const uint32_t span = std::min(person.width, width - std::min(width, p.x));
      std::copy_n(pixel(person, 0, r), size_t{span} * 3, pixel(shot.image, p.x, p.y + r));
    }
    // A face at (70, 65) in a portrait placed at (500, 250) with factor 1.25 lands at (587.5,
    // 331.25). The box is recorded whole, even where the canvas edge cuts the person or a later
    // portrait covers them.
    shot.faces.push_back({static_cast<float>(p.x) + p.face.x * factor, static_cast<float>(p.y) + p.face.y * factor,
                          p.face.width * factor, p.face.height * factor});
    shot.portrait_of_face.push_back(p.portrait);
  }
  return shot;
}

Portraits::Portraits()
    : Portraits(read_real_photo(skimage_photo("astronaut.png")),
                read_real_photo(facedetect_photo("grace_hopper_512x512.jpg"))) {}

// Members are initialised in the order the struct declares them, so astronaut must stay ahead of
// its mirrored copy, and astronaut_face ahead of its mirrored box: 168 - 100 = 68, then 256 - 68 -
// 114 = 74. The cuts need photos of at least 356 x 320 and 430 x 420.
Portraits::Portraits(const Rgb8Image& astronaut_photo, const Rgb8Image& hopper_photo)
    : astronaut(cropped(astronaut_photo, 100, 0, 256, 320)),
      hopper(cropped(hopper_photo, 110, 60, 320, 360)),
      astronaut_mirrored(mirrored(astronaut)),
      astronaut_face{kAstronautFace.x - 100, kAstronautFace.y, kAstronautFace.width, kAstronautFace.height},
      astronaut_mirrored_face{256 - astronaut_face.x - astronaut_face.width, astronaut_face.y, astronaut_face.width,
                              astronaut_face.height},
      hopper_face{kHopperFace.x - 110, kHopperFace.y - 60, kHopperFace.width, kHopperFace.height} {}

// The placements neither overlap nor reach an edge, so each face stays whole; keep that when
// moving one. The smallest face is the hopper at height 110: 210 * 110 / 360 is about 64 pixels
// high.
std::vector<GroupShot> group_shots(const Portraits& p) {
  return {
      compose_group_shot(1800, 900, {{&p.astronaut, p.astronaut_face, 50, 300, 400},
                                     {&p.hopper, p.hopper_face, 500, 250, 450},
                                     {&p.astronaut_mirrored, p.astronaut_mirrored_face, 1000, 350, 300},
                                     {&p.hopper, p.hopper_face, 1400, 400, 260}}),
      compose_group_shot(1600, 1000, {{&p.astronaut, p.astronaut_face, 40, 80, 180},
                                      {&p.hopper, p.hopper_face, 300, 480, 180},
                                      {&p.astronaut_mirrored, p.astronaut_mirrored_face, 560, 80, 180},
                                      {&p.astronaut, p.astronaut_face, 820, 480, 180},
                                      {&p.hopper, p.hopper_face, 1080, 80, 180},
                                      {&p.astronaut, p.astronaut_face, 1340, 480, 180}}),
      compose_group_shot(1200, 800, {{&p.hopper, p.hopper_face, 100, 100, 120},
                                     {&p.astronaut, p.astronaut_face, 400, 300, 170},
                                     {&p.hopper, p.hopper_face, 760, 500, 110},
                                     {&p.astronaut_mirrored, p.astronaut_mirrored_face, 900, 100, 200}}),
  };
}

}  // namespace engine::testing
