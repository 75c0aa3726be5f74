/*
 * Reads polygons from a JSON file and rasterises them into one pixel mask per region name, with
 * the same fill that draws the face mesh's polygons.
 */
#include "face/public_models/hand_drawn_regions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <vector>

#include <nlohmann/json.hpp>

#include "face/public_models/real_photos.h"
#include "vexilo_test_paths.h"

namespace engine::testing {

std::map<std::string, PixelRegion> hand_drawn_regions(const std::string& photo, uint32_t width, uint32_t height) {
  std::ifstream file(vexilo::test_path("VEXILO_SOURCE_DIR") +
                     "/engine/tests/face/public_models/data/hand_drawn_skin_regions.json");
  // With exceptions off, a missing or malformed file gives a discarded value, which has to be
  // ruled out before the photo is looked up.
  const nlohmann::json all = nlohmann::json::parse(file, nullptr, false);
  if (all.is_discarded() || !all.contains(photo)) {
    ADD_FAILURE() << "no hand-drawn regions of " << photo;
    return {};
  }
  std::map<std::string, PixelRegion> regions;
  for (const auto& [name, polygons] : all.at(photo).items()) {
    // Corners are not scaled, so width and height must be those of the photo they were drawn on.
    PixelRegion region{width, height, std::vector<bool>(size_t{width} * height)};
    for (const auto& polygon : polygons) {
      std::vector<FacePoint> corners;
      for (const auto& corner : polygon) corners.push_back({corner.at(0).get<float>(), corner.at(1).get<float>()});
      std::vector<size_t> order(corners.size());
      std::iota(order.begin(), order.end(), size_t{0});
      // Each polygon is filled on its own and only sets flags, so overlapping polygons of a region
      // join instead of cancelling out.
      add_polygon(region, corners, order);
    }
    regions.emplace(name, std::move(region));
  }
  return regions;
}

std::vector<HandDrawnPhoto> hand_drawn_photos() {
  return {{"astronaut.png", skimage_photo("astronaut.png")},
          {"grace_hopper_512x512.jpg", facedetect_photo("grace_hopper_512x512.jpg")},
          {"227943776_1.jpg", opencv_doc_photo("227943776_1.jpg")},
          {"230501201_1.jpg", opencv_doc_photo("230501201_1.jpg")}};
}

}  // namespace engine::testing
