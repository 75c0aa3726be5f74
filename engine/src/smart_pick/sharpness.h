// Sharpness of a gray image: Laplacian variance and Tenengrad, normalised by a Laplacian threshold th and
// fused into one score, where 1.0 is exactly as sharp as th asks.
#pragma once

#include <cstdint>
#include <optional>

#include "smart_pick/gray_image.h"

namespace engine {

struct SharpnessMeasure {
  std::optional<float> lap2;  // Laplacian variance of the secondary image, when one was measured
  float fused_score = 0;      // geometric mean of lap1 / th, ten / sqrt(th) and lap2 / (th × r²)
  float lap1 = 0;             // Laplacian variance of the primary image
  float ten = 0;              // Tenengrad of the primary image
  float n = 2;                // factors in fused_score: 2 without lap2, 3 with it
  bool operator==(const SharpnessMeasure&) const = default;
};

// Variance of the 4-neighbour Laplacian over the interior pixels; 0 without interior.
float laplacian_variance(const GrayImage& gray);
// Mean Sobel gradient magnitude over the interior pixels; 0 without interior.
float tenengrad(const GrayImage& gray);

// None when the primary image is not measurable. The secondary image (made at secondary_side, a smaller
// target than primary_side) joins the score only when it is measurable.
std::optional<SharpnessMeasure> measure_sharpness(const GrayImage& primary, const GrayImage* secondary, float th,
                                                  uint32_t primary_side, uint32_t secondary_side);

// The central 55 % on each side (at least 3 pixels); none for an image of 4 pixels or less on a side or
// with too few values.
std::optional<GrayImage> center_crop_gray(const GrayImage& gray);

}  // namespace engine
