#include "face/public_models/real_photos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "image/open_image.h"
#include "image/resample.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

constexpr std::array<uint8_t, 3> kCanvas{90, 110, 130};

uint8_t* pixel(Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels.data() + (size_t{y} * image.width + x) * 3;
}
const uint8_t* pixel(const Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels.data() + (size_t{y} * image.width + x) * 3;
}

}  // namespace

Rgb8Image read_real_photo(const std::string& path) {
  auto decoded = open_image(path);
  EXPECT_TRUE(decoded) << path << ": " << (decoded ? "" : decoded.error().text())
                       << " (the real photos come from python3-skimage and scripts/setup.sh's test photo step)";
  return decoded ? to_rgb8(std::move(*decoded)) : Rgb8Image{};
}

std::string skimage_photo(const std::string& name) { return "/usr/lib/python3/dist-packages/skimage/data/" + name; }

std::string facedetect_photo(const std::string& name) {
  return vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/photos/" + name;
}

Rgb8Image mirrored(const Rgb8Image& image) {
  Rgb8Image out{image.width, image.height, std::vector<uint8_t>(image.pixels.size())};
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) std::copy_n(pixel(image, image.width - 1 - x, y), 3, pixel(out, x, y));
  }
  return out;
}

Rgb8Image scaled(const Rgb8Image& image, float factor) {
  const auto w = static_cast<uint32_t>(std::lround(static_cast<float>(image.width) * factor));
  const auto h = static_cast<uint32_t>(std::lround(static_cast<float>(image.height) * factor));
  return {w, h, resample_u8(image.pixels, image.width, image.height, 3, w, h, ResampleFilter::Lanczos3)};
}

Rgb8Image brightened(const Rgb8Image& image, float gain) {
  Rgb8Image out = image;
  for (uint8_t& v : out.pixels) v = static_cast<uint8_t>(std::min(255.0f, std::round(static_cast<float>(v) * gain)));
  return out;
}

Rgb8Image cropped(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  Rgb8Image out{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t r = 0; r < height; ++r) std::copy_n(pixel(image, x, y + r), size_t{width} * 3, pixel(out, 0, r));
  return out;
}

GroupShot compose_group_shot(uint32_t width, uint32_t height, const std::vector<Placement>& people) {
  GroupShot shot{{width, height, std::vector<uint8_t>(size_t{width} * height * 3)}, {}};
  for (size_t i = 0; i < shot.image.pixels.size(); ++i) shot.image.pixels[i] = kCanvas[i % 3];
  for (const Placement& p : people) {
    const float factor = static_cast<float>(p.height) / static_cast<float>(p.portrait->height);
    const Rgb8Image person = scaled(*p.portrait, factor);
    for (uint32_t r = 0; r < person.height && p.y + r < height; ++r) {
      const uint32_t span = std::min(person.width, width - std::min(width, p.x));
      std::copy_n(pixel(person, 0, r), size_t{span} * 3, pixel(shot.image, p.x, p.y + r));
    }
    shot.faces.push_back({static_cast<float>(p.x) + p.face.x * factor, static_cast<float>(p.y) + p.face.y * factor,
                          p.face.width * factor, p.face.height * factor});
  }
  return shot;
}

}  // namespace engine::testing
