#include "live_portrait/fuse_weights.h"

#include <algorithm>
#include <cmath>

#include "live_portrait/face_crop.h"

namespace engine {

namespace {

float unit_weight_or(float value, float fallback) {
  return std::isfinite(value) ? std::min(std::max(value, 0.0f), 1.0f) : fallback;
}

}  // namespace

NormalisedFuseWeights normalise_fuse_weights(const FuseWeights& w) {
  return {unit_weight_or(w.expression, 1.0f), unit_weight_or(w.eye_retarget, 0.0f) * 0.5f,
          unit_weight_or(w.lip_retarget, 0.0f), unit_weight_or(w.face_sharpen, 0.0f),
          std::max(crop_scale_from_replace_range(w.replace_range), 1.5f)};
}

}  // namespace engine
