/*
 * Makes small RGB photos in memory, turns them into jigsaw items and compares single pixels. The
 * items come in two kinds: one names a PNG really written to the folder, the other a path that
 * does not exist, so that code trying to read it fails.
 */
#include "long_jigsaw/jigsaw_photos.h"

#include <string>

namespace engine::testing {

Rgb8Image quadrant_image(uint32_t width, uint32_t height, const std::array<Rgb, 4>& colours) {
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // With an odd side the middle row or column goes to the second half: a height of 5 gives
      // rows 0 and 1 to the top and rows 2 to 4 to the bottom.
      const Rgb c = colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
      uint8_t* p = image.pixels.data() + (size_t{y} * width + x) * 3;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return image;
}

Rgb8Image solid_image(uint32_t width, uint32_t height, Rgb colour) {
  return quadrant_image(width, height, {colour, colour, colour, colour});
}

bridge::LongJigsawExportItem png_item(const TempFolder& folder, std::string_view name, const Rgb8Image& image) {
  bridge::LongJigsawExportItem item;
  item.path = folder.write(name, encode_png(image));
  item.width = image.width;
  item.height = image.height;
  return item;
}

bridge::LongJigsawExportItem sized_item(uint32_t width, uint32_t height) {
  bridge::LongJigsawExportItem item;
  item.path = "/nonexistent/never-read.jpg";
  item.width = width;
  item.height = height;
  return item;
}

bool pixel_near(const Rgb8Image& image, uint32_t x, uint32_t y, Rgb colour, int tolerance) {
  return near_colour(pixel_at(image, x, y), colour, tolerance);
}

}  // namespace engine::testing
