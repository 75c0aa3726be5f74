/*
 * Holds hand-placed polygons for two portraits and turns them into pixel regions with the class a
 * parser should give there. Mirrored photos reuse the same polygons: the points are flipped and
 * the left and right classes swapped, so no second set has to be drawn.
 */
#include "face/public_models/drawn_face_parts.h"

#include <numeric>

namespace engine::testing {
namespace {

// Only brows and eyes come in pairs with a class per side. Nose, lips and skin keep their class
// when the photo is flipped.
uint32_t mirrored_label(uint32_t label) {
  switch (label) {
    case kBrowAClass: return kBrowBClass;
    case kBrowBClass: return kBrowAClass;
    case kEyeAClass: return kEyeBClass;
    case kEyeBClass: return kEyeAClass;
    default: return label;
  }
}

}  // namespace

// Points follow each outline in order, since they are joined in the order listed. Forehead and
// cheeks share the skin class, so only the name tells them apart.
std::vector<DrawnPart> astronaut_drawn_parts() {
  return {
      {"brow a", kBrowAClass, {{194, 90}, {200, 88}, {207, 88}, {212, 90.5f}, {207, 90.5f}, {200, 90.5f}}},
      {"brow b", kBrowBClass, {{240, 93}, {246, 90.5f}, {254, 90}, {260, 92}, {254, 92.5f}, {246, 93}}},
      {"eye a", kEyeAClass, {{195, 100}, {200, 97.5f}, {207, 98}, {211, 100.5f}, {206, 103}, {199, 103}}},
      {"eye b", kEyeBClass, {{239, 102}, {244, 99.5f}, {251, 99.5f}, {256, 102.5f}, {250, 105}, {243, 105}}},
      {"nose", kNoseClass, {{221, 110}, {227, 110}, {230, 123}, {218, 123}}},
      {"upper lip", kUpperLipClass, {{212, 139.5f}, {225, 138.5f}, {238, 139.5f}, {236, 140.5f}, {225, 140}, {214, 140.5f}}},
      {"forehead", kSkinClass, {{205, 77}, {240, 77}, {240, 84}, {205, 84}}},
      {"cheek a", kSkinClass, {{186, 110}, {198, 110}, {198, 126}, {188, 126}}},
      {"cheek b", kSkinClass, {{248, 110}, {262, 110}, {260, 126}, {250, 126}}},
  };
}

std::vector<DrawnPart> hopper_drawn_parts() {
  return {
      {"eye a", kEyeAClass, {{213, 172}, {220, 168}, {230, 168}, {237, 172}, {229, 176}, {219, 176}}},
      {"eye b", kEyeBClass, {{293, 169}, {300, 165}, {310, 165}, {317, 169}, {309, 173}, {300, 173}}},
      {"nose", kNoseClass, {{261, 192}, {273, 192}, {278, 212}, {257, 212}}},
      {"lower lip", kLowerLipClass, {{250, 264}, {270, 263}, {290, 264}, {285, 269}, {270, 270}, {255, 269}}},
      {"cheek a", kSkinClass, {{208, 213}, {238, 213}, {236, 228}, {210, 232}}},
      {"cheek b", kSkinClass, {{300, 213}, {325, 213}, {322, 232}, {302, 230}}},
  };
}

std::vector<DrawnPart> mirrored_parts(const std::vector<DrawnPart>& parts, uint32_t width) {
  std::vector<DrawnPart> out;
  for (const DrawnPart& part : parts) {
    // Only the label changes sides, not the name: "brow a" becomes "brow a mirrored" with the
    // class of brow b.
    DrawnPart flipped{part.name + " mirrored", mirrored_label(part.label), {}};
    // At width 512 the point (194, 90) moves to (318, 90). Coordinates count from the image's
    // edge, hence width - x and not width - 1 - x. Flipping also reverses the direction in which
    // the outline runs.
    for (const FacePoint& p : part.polygon) flipped.polygon.push_back({static_cast<float>(width) - p.x, p.y});
    out.push_back(std::move(flipped));
  }
  return out;
}

PixelRegion drawn_region(const DrawnPart& part, uint32_t width, uint32_t height) {
  // mesh_polygon picks its corners by index. The points are already in outline order, so the
  // indices are simply 0, 1, 2 and so on.
  std::vector<size_t> order(part.polygon.size());
  std::iota(order.begin(), order.end(), size_t{0});
  return mesh_polygon(part.polygon, order, width, height);
}

}  // namespace engine::testing
