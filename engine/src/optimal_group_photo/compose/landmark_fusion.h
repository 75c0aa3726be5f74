// The landmark fusion of one face replacement: both faces cut upright at 512 by their 106 landmarks, the
// donor reshaped onto the target (or, eyes only, placed by the eye line), harmonised, blended under a soft
// mask and pasted back. Gives no blend weights: the layer builds them from the same mask.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "optimal_group_photo/compose/replace_layer.h"
#include "optimal_group_photo/fast_fusion/face_space_512.h"
#include "optimal_group_photo/fast_fusion/full_face_replace_512.h"

namespace engine {

std::expected<FusedFaceResult, EngineError> landmark_fusion(const Rgb8Image& base, const Rgb8Image& donor,
                                                            const DetectedFace& target, const OgpReplaceOp& op);

// The paste rectangle of a 512 mask: the box of values above 0.02 mapped to the photo and grown by 40, kept
// inside with at least 32 pixels a side; nothing when no value exceeds 0.02.
std::optional<PasteRoi> mask_paste_rect(std::span<const float> mask, const Matrix3x3& to_image, uint32_t width,
                                        uint32_t height);

// Grows [lo, hi) to at least 32 within [0, size), moving the origin back from the far edge when needed.
void keep_min_span(int64_t& lo, int64_t& hi, int64_t size);

// The donor photo, opened when called; its error when it cannot be read.
using OpenDonorFn = std::function<std::expected<Rgb8Image, EngineError>()>;

// Blend weights of a landmark-fused layer over `roi`: the fusion's mask carried through the target crop.
// The donor photo is opened only when its face needs the landmark model or the eyes-only mask its mesh.
std::expected<RoiMask, EngineError> landmark_fusion_weights(const Rgb8Image& base, const OpenDonorFn& open_donor,
                                                            const DetectedFace& target, const OgpReplaceOp& op,
                                                            PasteRoi roi);

}  // namespace engine
