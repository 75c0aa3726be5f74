// The expression edit of one face: its own crop re-animated with slider offsets and new head angles, pasted
// back into the photo, and the results held in a process-wide LRU cache of 8 entries.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "live_portrait/expression_offsets.h"
#include "live_portrait/lp_lru_cache.h"
#include "live_portrait/paste.h"
#include "optimal_group_photo/lp_crop_points.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr size_t kExprEditOutputCapacity = 8;

struct ExprEditBase {
  Rgb8Image image;  // the photo at preview size
  LpCropPoints crop_points;
  DetectedFace face;  // in the image's pixels
};

struct ExprEditResult {
  Rgb8Image fused;
  RoiMask paste_mask;
  PasteRoi paste_roi;
  float pose_l1 = 0;
};

// "path|stamp|face key|WxH|controls|amount".
std::string expr_edit_output_key(const std::string& path, const DetectedFace& face, const Rgb8Image& image,
                                 const ExpressionControls& controls, float sharpen_amount);

// Entries are shared, never changed: a hit hands out the full-size image without copying it.
using SharedExprEditResult = std::shared_ptr<const ExprEditResult>;
LpLruCache<std::string, SharedExprEditResult>& expr_edit_output_cache();
// Drops every entry; a poisoned lock is left alone.
void clear_expr_edit_output_cache();

// The preview base, the face moved onto it and its crop points.
std::expected<ExprEditBase, EngineError> load_expression_edit_base(const std::string& path, const DetectedFace& face);

// `face`, `image` and `crop_points` share one coordinate space; `path` only names the photo in the cache key.
std::expected<SharedExprEditResult, EngineError> expression_edit_face(const std::string& path, const DetectedFace& face,
                                                                const Rgb8Image& image, const LpCropPoints& crop_points,
                                                                float sharpen_amount,
                                                                const ExpressionControls& controls);

// The JPEG of the edited face's paste rectangle; neutral sliders give the source preview without a model.
std::expected<std::vector<uint8_t>, EngineError> expression_edit_crop_preview(const std::string& path,
                                                                              const DetectedFace& face,
                                                                              ExpressionControls controls,
                                                                              float sharpen_amount);
// The JPEG of the unedited face's paste rectangle at that crop factor.
std::expected<std::vector<uint8_t>, EngineError> expression_edit_source_crop_preview(const std::string& path,
                                                                                     const DetectedFace& face,
                                                                                     float crop_factor);

}  // namespace engine
