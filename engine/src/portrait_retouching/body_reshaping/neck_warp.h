// The neck length warp: a stretch along the line from the shoulders to the nose that moves the head with
// it, limited across the neck by the head's width and faded out above the head.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/working_rgb.h"
#include "portrait_retouching/body_reshaping/body_pose.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/orchestration/retouch_face.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// The head's width across the neck axis (or along the rows without an axis), from the largest face's
// parsing classes and hair.
struct HeadSpan {
  bool valid = false;
  float span = 0.0f;
  float centre = 0.0f;
};

struct NeckWarpParams {
  bool valid = false;
  uint32_t width = 0;
  uint32_t height = 0;
  WarpPoint mid;     // shoulder midpoint
  WarpPoint axis;    // unit, towards the nose
  WarpPoint across;  // (−axis.y, axis.x)
  float neck_len = 0.0f;
  float start = 0.0f;
  float scale = 1.0f;
  float ramp_top = 0.0f;
  float ramp_bottom = 0.0f;
  float core = 0.0f;
  float feather = 0.0f;
  float centre = 0.0f;
};

HeadSpan measure_head_span(std::span<const RetouchFace> faces, uint32_t width, uint32_t height, const BodyPose& pose);

// Not valid for a quiet slider, a small image, missing shoulders or nose, a bowed head, or a neck too short.
NeckWarpParams neck_warp_params(uint32_t width, uint32_t height, const BodyPose& pose, const HeadSpan& head,
                                float slider);

// Every pixel's displacement under the parameters; the flow holds width × height pairs.
void neck_field_rows(const NeckWarpParams& params, DenseFlow& flow);

// None when the parameters are not valid.
std::optional<DenseFlow> build_neck_field(uint32_t width, uint32_t height, const BodyPose& pose, const HeadSpan& head,
                                          float slider);

// out (width × height × 3) takes the bilinear sample of the source at each pixel's displaced position,
// clamped to the width × height given.
void dense_flow_warp_rows(const WorkingRgb& source, const DenseFlow& flow, uint32_t width, uint32_t height,
                          std::span<float> out);

// The neck step: the GPU flow warp when it can, else the CPU warp; a copy when there is no field. Logs
// whenever it runs.
WorkingRgb neck_length_warp(WorkingRgb image, std::span<const RetouchFace> faces, const BodyPose& pose, float slider);

}  // namespace engine
