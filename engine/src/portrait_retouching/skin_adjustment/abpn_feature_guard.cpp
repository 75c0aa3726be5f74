#include "portrait_retouching/skin_adjustment/abpn_feature_guard.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "image/grid_parallel.h"
#include "image/mask_utils.h"

namespace engine {
namespace {

// Skin, ears, nose and neck of the usual parsing classes.
constexpr std::array<uint32_t, 5> kGuardSkinClasses{1, 7, 8, 10, 14};
// Brows, eyes, spectacles, mouth interior, lips, hair and hat.
constexpr std::array<uint32_t, 10> kGuardFeatureClasses{2, 3, 4, 5, 6, 11, 12, 13, 17, 18};
constexpr float kGuardReachShare = 0.02f;
constexpr std::size_t kGuardLeastReach = 3;

// The masks of those of `classes` the parsing holds, looked up once for a whole region.
template <std::size_t N>
std::vector<const std::vector<float>*> held_masks(const FaceParsingEntry& parsing,
                                                  const std::array<uint32_t, N>& classes) {
  std::vector<const std::vector<float>*> masks;
  for (uint32_t id : classes)
    if (const auto found = parsing.masks.find(id); found != parsing.masks.end()) masks.push_back(&found->second);
  return masks;
}

// The strongest of the masks at the image point (x, y): of each class what sample_face_mask_512 gives, the
// face-space pixel found once for all of them.
float strongest_class(const FaceParsingEntry& parsing, const std::vector<const std::vector<float>*>& masks, float x,
                      float y) {
  const std::optional<std::size_t> pixel = face_space_pixel(parsing, x, y);
  if (!pixel) return 0.0f;
  float strongest = 0.0f;
  for (const std::vector<float>* mask : masks)
    strongest = std::max(strongest, *pixel < mask->size() ? (*mask)[*pixel] : 0.0f);
  return strongest;
}

// A grid of the region holding `read`(x, y) at each pixel's centre in image coordinates.
template <typename Read>
FloatGrid region_grid(uint32_t width, uint32_t height, int32_t x0, int32_t y0, Read read) {
  FloatGrid grid(height, width);
  grid_for_each_row(height, [&](std::size_t row) {
    const float y = static_cast<float>(y0) + static_cast<float>(row) + 0.5f;
    for (std::size_t col = 0; col < width; ++col)
      grid.at(row, col) = read(static_cast<float>(x0) + static_cast<float>(col) + 0.5f, y);
  });
  return grid;
}

}  // namespace

FloatGrid abpn_feature_guard(uint32_t width, uint32_t height, int32_t x0, int32_t y0,
                             const FaceParsingEntry& parsing) {
  const auto skin_masks = held_masks(parsing, kGuardSkinClasses);
  const auto feature_masks = held_masks(parsing, kGuardFeatureClasses);
  const auto read_skin = [&](float x, float y) { return strongest_class(parsing, skin_masks, x, y); };
  const auto read_features = [&](float x, float y) { return strongest_class(parsing, feature_masks, x, y); };
  const auto reach = std::max(kGuardLeastReach,
                              static_cast<std::size_t>(kGuardReachShare * static_cast<float>(std::min(width, height))));
  const FloatGrid features = dilate_mask(region_grid(width, height, x0, y0, read_features), 2 * reach + 1);
  FloatGrid guard = region_grid(width, height, x0, y0, read_skin);
  for (std::size_t i = 0; i < guard.values.size(); ++i)
    guard.values[i] = std::clamp(guard.values[i] - features.values[i], 0.0f, 1.0f);
  return gaussian_blur_by_size(guard, reach | 1);
}

}  // namespace engine
