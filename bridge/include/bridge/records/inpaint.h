// Brush inpainting records.
#pragma once

#include <tuple>
#include <vector>

#include "bridge/codec.h"

namespace bridge {

// One brush stroke of an inpaint mask in photo pixels; an erasing stroke removes mask.
struct InpaintStroke {
  std::vector<float> points;  // flat x, y pairs
  float brush_radius = 0;
  bool is_erase = false;

  static auto fields(auto& self) { return std::tie(self.points, self.brush_radius, self.is_erase); }
  bool operator==(const InpaintStroke&) const = default;
};

}  // namespace bridge
