// Smart replace of a face: the base face keeps its appearance, canonical keypoints and scale and takes the
// donor's head rotation, translation and weighted expression; the re-rendered face is pasted into the base.
#pragma once

#include <expected>
#include <string>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "live_portrait/face_crop.h"
#include "live_portrait/fuse_weights.h"
#include "live_portrait/paste.h"
#include "optimal_group_photo/lp_crop_points.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kFusePackMissing = "LivePortrait 未加载：请先进入最佳合照并完成功能模型加载";

struct FuseFaceResult {
  Rgb8Image fused;  // the base with the new face, the base's size
  CropTransform base_crop;
  CropTransform donor_crop;
  RoiMask paste_mask;
  PasteRoi paste_roi;  // margin 2
  float pose_l1 = 0;   // |Δpitch| + |Δyaw| + |Δroll| between base and donor, degrees
};

std::expected<FuseFaceResult, EngineError> lp_fuse_face(const Rgb8Image& base, const Rgb8Image& donor,
                                                        const LpCropPoints& base_points,
                                                        const LpCropPoints& donor_points, const FuseWeights& weights);

// Both faces' crop points through the cache (the paths only name the photos there; a base given as pixels
// has an empty path), then the fusion with the default weights.
std::expected<FuseFaceResult, EngineError> smart_replace_face(const std::string& base_path,
                                                              const std::string& donor_path, const Rgb8Image& base,
                                                              const Rgb8Image& donor, const DetectedFace& base_face,
                                                              const DetectedFace& donor_face);

}  // namespace engine
