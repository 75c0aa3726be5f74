// One Gaussian push of the body slimming flow; the GPU gather reads a list of these with this exact layout.
#pragma once

namespace engine {

struct Center {
  float cx = 0.0f;
  float cy = 0.0f;
  float dir_x = 0.0f;  // unit push direction
  float dir_y = 0.0f;
  float sigma = 0.0f;
  float max_disp = 0.0f;  // pixels moved at the centre
  float _pad0 = 0.0f;
  float _pad1 = 0.0f;
  bool operator==(const Center&) const = default;
};

static_assert(sizeof(Center) == 32);

}  // namespace engine
