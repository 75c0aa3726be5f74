// Regions of real photos drawn by hand as polygons (data/hand_drawn_skin_regions.json): the skin of faces and
// necks, and what is not skin (eyes, brows, lips, hair, background, clothes).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "face/public_models/mesh_regions.h"

namespace engine::testing {

// Region name → the pixels inside any of its polygons, for the photo file `photo` of `width` × `height`;
// a photo missing from the file fails the test and answers none.
std::map<std::string, PixelRegion> hand_drawn_regions(const std::string& photo, uint32_t width, uint32_t height);

struct HandDrawnPhoto {
  std::string name;  // the photo's key in the regions' file
  std::string path;
};

// The portraits the file has regions of: the astronaut and Grace Hopper, which the skin model was tuned on,
// then two opencv-doc portraits kept apart from the tuning.
std::vector<HandDrawnPhoto> hand_drawn_photos();

}  // namespace engine::testing
