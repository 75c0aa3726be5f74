// The fusion of one face replacement, chosen by the op's mode: 2 re-animates the target face with the
// expression sliders, 1 is the landmark fusion, any other value the smart replace of the donor face.
#pragma once

#include <expected>
#include <string>

#include "optimal_group_photo/compose/replace_layer.h"

namespace engine {

inline constexpr uint32_t kFusionModeLandmark = 1;
inline constexpr uint32_t kFusionModeExpression = 2;

// `target` is in base pixels; both photos are read as they are handed in.
std::expected<FusedFaceResult, EngineError> fuse_face_for_op(const std::string& base_path, const Rgb8Image& base,
                                                             const Rgb8Image& donor, const DetectedFace& target,
                                                             const OgpReplaceOp& op);

// Blend weights over `roi` for a layer whose fusion gave none, built from the op's mode.
std::expected<RoiMask, EngineError> synthesise_layer_weights(const OgpReplaceOp& op, const DetectedFace& target,
                                                             const Rgb8Image& base, const std::string& base_path,
                                                             PasteRoi roi);

// The engine's own fusion and weight synthesis for apply_replace_op.
const ReplaceOpFusion& replace_op_fusion();

}  // namespace engine
