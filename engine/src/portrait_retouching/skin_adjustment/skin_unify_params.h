// The parameters of body skin-tone unification, measured once and applied by the CPU kernels or the GPU
// skin pass alike.
#pragma once

#include <cstdint>

namespace engine {

struct SkinUnifyParams {
  float reference_luma = 0.0f;  // luma byte, 0..255
  float strength = 0.0f;
  float gamma = 1.4f;
  float reference_hue = 0.0f;  // degrees
  float median_luma = 0.0f;    // the reference luma again, as the hue pull's brightness floor
  float degree = 0.0f;
  uint8_t face_reference = 0;  // 1 when the faces gave the reference
  bool operator==(const SkinUnifyParams&) const = default;
};

}  // namespace engine
