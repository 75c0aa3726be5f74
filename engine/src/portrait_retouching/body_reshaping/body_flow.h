// The body flow: the body flow model's prediction brought to image size and scaled by the AI slider, plus
// Gaussian pushes along the neck, arms, waist and legs for the slimming sliders. CPU passes and the entry
// points that try the GPU first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/float_grid.h"
#include "portrait_retouching/body_reshaping/body_flow_center.h"
#include "portrait_retouching/body_reshaping/body_pose.h"
#include "portrait_retouching/body_reshaping/fbbr_precompute.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

struct BodySlimming {
  float neck = 0.0f;
  float arm = 0.0f;
  float waist = 0.0f;
  float leg = 0.0f;
  bool any() const { return neck > 0.0f || arm > 0.0f || waist > 0.0f || leg > 0.0f; }
};

// Neck (16), arms (12 a limb), waist (10) and legs (12 a limb), in this order, for the set sliders and the
// usable keypoints.
std::vector<Center> body_flow_centers(const BodyPose& pose, const BodySlimming& sliders);

// 12 centres along the limb from keypoint i to j, pushing outwards, when both are usable and at least 10 px
// apart.
void add_limb_centers(std::vector<Center>& centres, const BodyPose& pose, std::size_t i, std::size_t j, float slider,
                      float width_factor);

// Every pixel's sum of the centres' Gaussian pushes, each cut off at 2.5 σ; no mask, no smoothing.
DenseFlow gather_center_flow(std::span<const Center> centres, uint32_t width, uint32_t height);

// 3 × 3 binomial smoothing of the interior; border pixels keep their values.
void smooth_flow_3x3(std::vector<float>& flow, uint32_t width, uint32_t height);

// Vectors lose 3 px of length; shorter ones vanish.
void filter_flow_by_magnitude(std::vector<float>& flow);

// The centre flow on the CPU: gathered, weakened by the protect mask, smoothed.
DenseFlow extra_body_flow(const BodyPose& pose, uint32_t width, uint32_t height, const BodySlimming& sliders,
                          const FloatGrid* protect);

// The model's flow at the precompute's image size plus the centre flow; none for a precompute with a zero
// size or a flow that is not 256 × 256 × 2.
std::optional<DenseFlow> fused_body_flow_cpu(const FbbrPrecompute& precompute, const BodyPose& pose, float ai,
                                             const BodySlimming& sliders, const FloatGrid* protect);

// The centre flow, gathered on the GPU when a context is there; always a field.
DenseFlow gpu_extra_body_flow(const BodyPose& pose, uint32_t width, uint32_t height, const BodySlimming& sliders,
                              const FloatGrid* protect);

// The body flow for the sliders: the fused flow with the AI slider, the centre flow alone without it, none
// when nothing is set. GPU first when a context is there.
std::optional<DenseFlow> gpu_fused_body_flow(const FbbrPrecompute& precompute, const BodyPose& pose,
                                             const BodySlimming& sliders, const FloatGrid* protect, float ai);

}  // namespace engine
