// Vertical remaps that lengthen or shorten the waist, the upper body, the legs below the waist and the
// legs below the hips, from the body pose. Each keeps the image size and moves whole rows.
#pragma once

#include "image/working_rgb.h"
#include "portrait_retouching/body_reshaping/body_pose.h"

namespace engine {

// Stretches the torso band between shoulders and hips by up to ±11 % with its lower edge fixed, fading out
// over the head and the image's sides. Runs (and logs) when |value| > 1e-6 and there is a pose; the image
// comes back unchanged when the band cannot be placed.
WorkingRgb waist_length_warp(WorkingRgb image, const BodyPose* pose, float value);
WorkingRgb upper_body_length_warp(WorkingRgb image, const BodyPose* pose, float value);

// Stretches everything below the waist with the bottom row fixed; the top rows leave the image. Runs (and
// logs) for a positive value.
WorkingRgb height_warp(WorkingRgb image, const BodyPose* pose, float value);

// Stretches the legs below the hips, pushing the feet off the bottom edge. Runs (and logs) for a positive
// value.
WorkingRgb long_legs_warp(WorkingRgb image, const BodyPose* pose, float value);

}  // namespace engine
