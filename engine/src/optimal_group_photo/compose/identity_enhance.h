// Identity enhance after a smart replace: the re-animated face is found again in the fused photo and the
// donor's real face pixels are laid over it. Any trouble before the overlay keeps the smart-replace result.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "optimal_group_photo/compose/replace_layer.h"
#include "optimal_group_photo/fast_fusion/full_face_replace_512.h"

namespace engine {

inline constexpr float kIdentityRematchMinIou = 0.2f;
inline constexpr uint32_t kIdentityDetectMaxSide = 2048;

// Intersection over union of two boxes; 0 when the union's area is at most 1e-6.
float rematch_iou(const FaceBox& a, const FaceBox& b);

// The index of the detection of highest IoU with `anchor` (a later one only when strictly higher, 0 never
// qualifies) and that IoU; nothing when none overlaps.
std::optional<std::pair<size_t, float>> rematch_face(std::span<const DetectedFace> detections, const FaceBox& anchor);

// Whether points found on the re-rendered face stand where the face before the edit stood, at its size: their
// box's centre within a quarter of that face's box, its width and height within 1.33 times. A face re-rendered
// soft can make the landmark model's points fall apart; then the face's own points serve instead.
bool points_stand_alike(std::span<const FacePoint> found, std::span<const FacePoint> before);

// The smart result with the donor's face laid over it in the light of the base's face (the photo before the
// smart replace), or the smart result unchanged after a warning.
// Errors: the 106 landmarks of the rematched or the donor face.
std::expected<FusedFaceResult, EngineError> identity_enhance(FusedFaceResult smart, const Rgb8Image& base,
                                                             const Rgb8Image& donor, const DetectedFace& target,
                                                             const OgpReplaceOp& op);

}  // namespace engine
