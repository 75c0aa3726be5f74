// The grading passes' shared uniform block, each member at its byte offset in the packed record.
layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 16) vec3 calib_0;
  layout(offset = 32) vec3 calib_1;
  layout(offset = 48) vec3 calib_2;
  layout(offset = 60) float shadow_tint;
  layout(offset = 64) float temp;
  layout(offset = 68) float tint;
  layout(offset = 72) float exp_mul;
  layout(offset = 76) float contrast_g;
  layout(offset = 80) float brightness_amt;
  layout(offset = 84) float dehaze;
  layout(offset = 88) float dehaze_airlight;
  layout(offset = 92) float blacks;
  layout(offset = 96) float whites;
  layout(offset = 100) float toe_gamma;
  layout(offset = 104) float vibrance;
  layout(offset = 108) float saturation;
  layout(offset = 112) float grain_amount;
  layout(offset = 116) float vignette_amount;
  layout(offset = 120) float vignette_midpoint;
  layout(offset = 124) float hue_center;
  layout(offset = 128) float hue_range;
  layout(offset = 132) float smoothness;
  layout(offset = 136) float hue_shift;
  layout(offset = 140) float sat_shift;
  layout(offset = 144) float lum_shift;
  layout(offset = 148) float sh_hue;
  layout(offset = 152) float sh_sat;
  layout(offset = 156) float sh_lum;
  layout(offset = 160) float mt_hue;
  layout(offset = 164) float mt_sat;
  layout(offset = 168) float mt_lum;
  layout(offset = 172) float hi_hue;
  layout(offset = 176) float hi_sat;
  layout(offset = 180) float hi_lum;
  layout(offset = 184) float global_hue;
  layout(offset = 188) float global_sat;
  layout(offset = 192) float global_lum;
  layout(offset = 196) float blending;
  layout(offset = 200) float balance;
  layout(offset = 208) vec4 hsl[6];
  layout(offset = 304) vec3 wb_0;
  layout(offset = 320) vec3 wb_1;
  layout(offset = 336) vec3 wb_2;
} p;

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) buffer OutputPixels { float output_pixels[]; };

#include "pixel_access.glsl"

float pp_luminance(vec3 c) { return dot(c, vec3(0.2880402, 0.7118741, 0.0000857)); }

float pp_to_gamma(float v) { return v <= 0.0 ? 0.0 : pow(v, 1.0 / 1.8); }
float pp_from_gamma(float v) { return v <= 0.0 ? 0.0 : pow(v, 1.8); }
vec3 pp_to_gamma(vec3 c) { return vec3(pp_to_gamma(c.r), pp_to_gamma(c.g), pp_to_gamma(c.b)); }
vec3 pp_from_gamma(vec3 c) { return vec3(pp_from_gamma(c.r), pp_from_gamma(c.g), pp_from_gamma(c.b)); }
