// Large class photos made of the real portraits: a grid of 1920 × 1280 panels of three people each, faces 60 to
// 150 pixels high as the public detector measures them, and the panels as photos of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "face/public_models/real_photos.h"

namespace engine::testing {

inline constexpr uint32_t kClassPanelWidth = 1920;
inline constexpr uint32_t kClassPanelHeight = 1280;

// One large photo and the panels it is tiled from.
struct ClassPhoto {
  GroupShot whole;
  std::vector<GroupShot> panels;
};

// A portrait with the height of the public detector's box over the height of its face's box, at full size:
// face sizes are as the detector measures faces, the measure the tools' 48-pixel filter applies to.
struct SizedPortrait {
  const Rgb8Image* image;
  FaceBox face;
  float detected_share;
};

// The three portraits of `p`, measured with the public detector (which fails the test when it misses one).
std::vector<SizedPortrait> sized_portraits(const Portraits& p);

// A width × height photo holding as many whole panels as fit, centred.
ClassPhoto class_photo(const std::vector<SizedPortrait>& portraits, uint32_t width, uint32_t height);

}  // namespace engine::testing
