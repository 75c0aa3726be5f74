// Writes one restored face back into the working photo, confined to its padded paste region.
#pragma once

#include <cstdint>
#include <expected>

#include "face/alignment/affine_transform.h"
#include "face_restoration/paste_geometry.h"
#include "image/float_grid.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// The face sampled at every region pixel with the paste-back's bilinear rule; RGB (132, 133, 135) where the
// sample is invalid (those pixels have edge mask 0).
Rgb8Image warp_face_into_region(const Rgb8Image& face, const PasteGeometry& geometry);

// For the blend area's rows (in parallel) and columns: where edge > 0,
// new = round((1 − soft) · photo + soft · (edge · warped)), clamped to 0..255.
void blend_restored_rows(Rgb8Image& photo, const PasteRegion& region, uint32_t blend_width, uint32_t blend_height,
                         const Rgb8Image& warped, const FloatGrid& edge, const FloatGrid& soft);

// Pastes an S × S face whose `matrix` maps photo to face pixels, with fidelity weight w; with `use_parse`
// narrows the blend to the face shape found by face_parsing. Answers the total milliseconds. On an error
// ("face_parsing 未加载，请下载人脸解析模型或关闭按脸型贴回", or face parsing's own) the photo is unchanged.
std::expected<uint64_t, EngineError> paste_restored_face(Rgb8Image& photo, uint32_t face_size, const Rgb8Image& face,
                                                         const AffineMatrix& matrix, float weight, bool use_parse,
                                                         uint32_t face_number);

}  // namespace engine
