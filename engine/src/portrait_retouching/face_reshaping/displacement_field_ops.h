// Merging, weighting and applying the partial displacement fields of face reshaping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "image/float_grid.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// The integer rectangle a field covers.
struct FieldRegion {
  int32_t x0 = 0;
  int32_t y0 = 0;
  std::size_t width = 0;
  std::size_t height = 0;
};

// A field of zeros over the region.
DisplacementField zero_field(const FieldRegion& region);

// The sum of two optional fields over the rectangle that holds both regions; one absent gives the other
// unchanged, both absent give none.
std::optional<DisplacementField> add_displacement_fields(std::optional<DisplacementField> a,
                                                         std::optional<DisplacementField> b);

// dx and dy times the weight of their element (weights row-major over the field's region). Elements
// past the end of a short weight array are left alone.
void scale_field_by_mask(DisplacementField& field, std::span<const float> weights);

// The map carried through the field: every region pixel takes the bilinear sample of the input map at its
// displaced position (clamped to the map); pixels outside the region, or region parts outside the map,
// keep their values. Every sample reads the map as it came in; the map is rewritten where it lies.
FloatGrid remap_map_through_field(FloatGrid map, const DisplacementField& field);

}  // namespace engine
