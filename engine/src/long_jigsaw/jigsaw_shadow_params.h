// The soft drop shadow of the long jigsaw's tiles: two offset, spread and blurred rectangles, their sizes
// derived from the shadow strength and the base size.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "runtime/engine_error.h"

namespace engine {

struct JigsawShadowParams {
  float strength = 0;  // s = shadow / 100 × base × 0.05
  int32_t offset_a = 0;
  int32_t spread_a = 0;
  int32_t offset_b = 0;
  int32_t spread_b = 0;
  float sigma_a = 0;
  float sigma_b = 0;
  int32_t reach = 0;   // ⌈3 × the larger sigma⌉: how far a blur carries
  int32_t pad = 0;     // spread_a + |offset_a| + reach
  int32_t margin = 0;  // pad + 2: where a tile's corner sits inside its mask
  uint32_t cache_key = 0;

  bool operator==(const JigsawShadowParams&) const = default;
};

// A shadow's reach beyond its tile: half the JPEG side limit. A larger one could not show on any canvas,
// and its blur would need memory in proportion.
inline constexpr int64_t kMaxJigsawShadowPad = 32750;

// None when shadow_percent is 0 or less (or not a number): no shadow is drawn.
// Error: "阴影强度 {shadow_percent} 过大：阴影范围 {pad} 像素超过上限 32750" when pad passes kMaxJigsawShadowPad.
std::expected<std::optional<JigsawShadowParams>, EngineError> jigsaw_shadow_params(float shadow_percent, uint32_t base);

}  // namespace engine
