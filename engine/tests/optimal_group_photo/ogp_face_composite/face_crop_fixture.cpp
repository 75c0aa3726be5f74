/*
 * Fills 512 × 512 crops and label maps row by row, choosing each row's value by its band index;
 * both builders divide alike, so colours and labels line up.
 */
#include "optimal_group_photo/ogp_face_composite/face_crop_fixture.h"

namespace engine::testing {

Rgb8Image banded_crop(const std::vector<BandColour>& bands, BandColour rest) {
  Rgb8Image image{512, 512, std::vector<uint8_t>(512 * 512 * 3)};
  for (uint32_t y = 0; y < 512; ++y) {
    // Nine bands fill rows 0–503; rows 504–511 get index 9 and so take `rest`.
    const size_t band = y / kBandRows;
    const BandColour& colour = band < bands.size() ? bands[band] : rest;
    for (uint32_t x = 0; x < 512; ++x) {
      for (size_t c = 0; c < 3; ++c) image.pixels[(size_t{y} * 512 + x) * 3 + c] = colour[c];
    }
  }
  return image;
}

std::vector<uint8_t> banded_labels(const std::vector<uint8_t>& bands, uint8_t rest) {
  std::vector<uint8_t> labels(512 * 512);
  for (uint32_t y = 0; y < 512; ++y) {
    const size_t band = y / kBandRows;
    for (uint32_t x = 0; x < 512; ++x) labels[size_t{y} * 512 + x] = band < bands.size() ? bands[band] : rest;
  }
  return labels;
}

// With no bands, every row falls through to `rest`.
Rgb8Image uniform_crop(BandColour colour) { return banded_crop({}, colour); }

}  // namespace engine::testing
