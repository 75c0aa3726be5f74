// Body skin-tone unification: body skin darker than the faces' typical lightness is lifted towards it,
// and body skin of a hue near the faces' is turned towards that hue.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/float_grid.h"
#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/retouch_face.h"
#include "portrait_retouching/shared/displacement_field.h"
#include "portrait_retouching/skin_adjustment/skin_unify_params.h"

namespace engine {

// The face skin (parsing classes 1 and 10) of every face that has class 1, carried through the face's
// face field and then its hair field when it has them.
std::vector<FloatGrid> unify_face_masks(std::span<const RetouchFace> faces, std::span<const DisplacementField> face_fields,
                                        std::span<const DisplacementField> hair_fields, uint32_t width, uint32_t height);

// The statistics of the faces and the body; absent for a degree below 0.00001 or a body without skin.
// All masks have the image's size.
std::optional<SkinUnifyParams> skin_unify_params(const WorkingRgb& image, std::span<const FloatGrid> face_masks,
                                                 const FloatGrid& body_mask, float degree);

// The luma lift and then the hue pull under the body mask.
WorkingRgb apply_body_skin_tone(const WorkingRgb& image, const FloatGrid& body_mask, const SkinUnifyParams& params);

}  // namespace engine
