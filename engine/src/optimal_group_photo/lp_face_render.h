// The steps that the expression edit and the smart replace share around their keypoint arithmetic: the
// loaded pack, a face's 512 crop with its network input and cache key, the stitched driving keypoints, the
// generated face and its paste back into the photo.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "image/rgb8_image.h"
#include "live_portrait/face_crop.h"
#include "live_portrait/lp_runners.h"
#include "live_portrait/paste.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

// The loaded pack, or `missing_text` as the error.
std::expected<std::shared_ptr<LivePortraitModel>, EngineError> require_live_portrait_pack(std::string_view missing_text);

EngineError lp_error(std::string text);

struct LpFaceInput {
  CropTransform crop;  // the 512 crop and its matrices
  LpArray net_input;   // [1, 3, 256, 256]
  uint64_t key = 0;    // the crop's content key of the motion and appearance caches
};

// The network input and content key of a 512 crop.
LpFaceInput lp_face_input(CropTransform crop);
// The 512 crop at `centre`, `size` wide, turned by `angle`, with its input; the warp's error.
std::expected<LpFaceInput, EngineError> lp_face_input(const Rgb8Image& photo, FacePoint centre, float size, float angle);

// The driving keypoints corrected by the stitching model.
std::expected<LpArray, EngineError> lp_stitched_driving(LivePortraitModel& pack, const LpArray& source_kp,
                                                        const LpArray& driving_kp);
// The generator's face for the volume and keypoints as a 512 × 512 image.
std::expected<Rgb8Image, EngineError> lp_generated_face(LivePortraitModel& pack, const LpArray& volume,
                                                        const LpArray& driving_kp, const LpArray& source_kp);

struct LpPastedFace {
  Rgb8Image fused;
  RoiMask mask;
  PasteRoi roi;
};

// The face pasted into a copy of the photo through the mask template over the crop's rectangle (margin 2).
LpPastedFace lp_paste_generated_face(const Rgb8Image& face, const Rgb8Image& photo, const CropTransform& crop,
                                     float sharpen_amount);

// The first two rows of a 3 × 3 matrix.
AffineMatrix affine_rows(const Matrix3& m);

}  // namespace engine
