// The body flow of a photo with several people: each person's own flow, as a single person's photo gets it,
// merged into one field by the share of each pixel that person holds. A person holds the area around its
// keypoints, fading to nothing at the edge of that area; where two areas overlap the nearer torso holds the
// larger share, so two people's pushes neither add up nor cancel between them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/float_grid.h"
#include "portrait_retouching/body_reshaping/body_flow.h"
#include "portrait_retouching/body_reshaping/body_pose.h"
#include "portrait_retouching/body_reshaping/fbbr_precompute.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// One person the body sliders act on: its pose and, when the AI slider's model ran on it, that flow.
struct PersonBody {
  BodyPose pose;
  std::optional<FbbrPrecompute> fbbr;
  bool operator==(const PersonBody&) const = default;
};

// Every pixel's share of each person, 0 … 1, summing to at most 1: width × height per person, row-major.
std::vector<std::vector<float>> person_flow_shares(std::span<const PersonBody> persons, uint32_t width,
                                                   uint32_t height);

// The merged flow for the sliders; none when no person gives any flow.
std::optional<DenseFlow> group_body_flow(std::span<const PersonBody> persons, uint32_t width, uint32_t height,
                                         const BodySlimming& sliders, const FloatGrid* protect, float ai);

}  // namespace engine
