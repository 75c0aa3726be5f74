// The records of the liquify push points and the band stretch, shared by the CPU kernels and the GPU
// operations that compute the same fields.
#pragma once

#include <cstdint>

namespace engine {

// Moves the content of the disc of `radius` about (cx, cy) by strength × dir at the centre, fading to
// nothing at the rim.
struct PushPt {
  float cx = 0.0f;
  float cy = 0.0f;
  float radius = 0.0f;
  float strength = 0.0f;
  float dir_x = 0.0f;
  float dir_y = 0.0f;
};

// Along the aligned vertical axis: an upper transition y_f … y_u, the stripe y_u … y_l shifted rigidly
// by delta, a lower transition y_l … y_b. Valid only when y_f < y_u < y_l < y_b.
struct Band {
  float y_f = 0.0f;
  float y_u = 0.0f;
  float y_l = 0.0f;
  float y_b = 0.0f;
  float delta = 0.0f;
};

// The region and frame of a band stretch; the stretch is full between face_left and face_right and fades
// over span_left and span_right outside them.
struct BandStretchParams {
  uint32_t roi_w = 0;
  uint32_t roi_h = 0;
  int32_t roi_left = 0;
  int32_t roi_top = 0;
  float cos_t = 1.0f;
  float sin_t = 0.0f;
  float pivot_x = 0.0f;
  float pivot_y = 0.0f;
  uint32_t num_bands = 0;
  float face_left = 0.0f;
  float face_right = 0.0f;
  float span_left = 1.0f;
  float span_right = 1.0f;
  float roi_left_f = 0.0f;
  float roi_right_f = 0.0f;
};

}  // namespace engine
