// Portrait matting records: the background, the placement of the person and the crop, each a run of
// optional values that the matting functions send in these groups.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "bridge/codec.h"

namespace bridge {

// Two sRGB colours (a colour counts only when all three parts are given) and the gradient values.
struct MattingBackground {
  std::optional<uint8_t> r, g, b;
  std::optional<uint8_t> r2, g2, b2;
  std::optional<float> gradient_center_x, gradient_center_y, gradient_radius, gradient_linear_angle;

  static auto fields(auto& self) {
    return std::tie(self.r, self.g, self.b, self.r2, self.g2, self.b2, self.gradient_center_x,
                    self.gradient_center_y, self.gradient_radius, self.gradient_linear_angle);
  }
  bool operator==(const MattingBackground&) const = default;
};

// The person's shift in pixels and its scale about the image centre.
struct SubjectPlacement {
  std::optional<float> offset_x, offset_y, scale;

  static auto fields(auto& self) { return std::tie(self.offset_x, self.offset_y, self.scale); }
  bool operator==(const SubjectPlacement&) const = default;
};

// A crop rectangle in pixels; used only when all four are given.
struct CropRect {
  std::optional<float> x, y, w, h;

  static auto fields(auto& self) { return std::tie(self.x, self.y, self.w, self.h); }
  bool operator==(const CropRect&) const = default;
};

}  // namespace bridge
