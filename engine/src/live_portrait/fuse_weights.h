// The weights of a smart replace as the fusion uses them.
#pragma once

namespace engine {

struct FuseWeights {
  float expression = 1.0f;
  float eye_retarget = 0.0f;
  float lip_retarget = 0.0f;
  float face_sharpen = 0.2f;
  float replace_range = 2.3f;
};

struct NormalisedFuseWeights {
  float expression;    // within 0..1, not finite 1
  float eye_retarget;  // within 0..1 then halved, not finite 0
  float lip_retarget;  // within 0..1, not finite 0
  float face_sharpen;  // within 0..1, not finite 0
  float crop_scale;    // the replace-range rule, at least 1.5
};

NormalisedFuseWeights normalise_fuse_weights(const FuseWeights& weights);

}  // namespace engine
