// The face and hair fields of the Warp stage merged into one field, so the image is resampled once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// Face fields, then hair fields, added into one zeroed field over the union of their regions clipped to the
// W × H image; field pixels outside the image are dropped. None when both lists are empty or the clipped
// union has no area.
std::optional<MergedField> union_warp_roi(std::span<const DisplacementField> face_fields,
                                          std::span<const DisplacementField> hair_fields, uint32_t width,
                                          uint32_t height);

}  // namespace engine
