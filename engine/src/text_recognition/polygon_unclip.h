// Growing a detected text region back to the size of its text (DB detectors predict shrunk regions).
#pragma once

#include <array>
#include <vector>

namespace engine {

struct PointF {
  float x = 0;
  float y = 0;
};

// The quadrilateral offset outwards by area × ratio ÷ perimeter with round joins; the largest polygon
// of the result, or an empty list when the offset gives none.
std::vector<PointF> unclip_polygon(const std::array<PointF, 4>& quad, float unclip_ratio);

}  // namespace engine
