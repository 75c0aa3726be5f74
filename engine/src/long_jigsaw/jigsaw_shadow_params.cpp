/*
 * Turns a shadow percentage and the base size into the pixel geometry of two blurred rectangles.
 * One strength value drives every offset, spread and sigma, and the resulting pad is checked
 * against the limit before the parameters are handed out.
 */
#include "long_jigsaw/jigsaw_shadow_params.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr float kInverseSqrt3 = 0.57735f;
constexpr float kSmallestSigma = 0.1f;

int32_t round_i32(float value) { return saturate_cast<int32_t>(std::round(value)); }

}  // namespace

std::expected<std::optional<JigsawShadowParams>, EngineError> jigsaw_shadow_params(float shadow_percent,
                                                                                   uint32_t base) {
  // Written as a negated comparison so that NaN also lands here; `shadow_percent <= 0` would let
  // it through.
  if (!(shadow_percent > 0.0f)) return std::nullopt;
  JigsawShadowParams p;
  // For 100 percent on a base of 1000 the strength is 50, giving offsets 40 and 24, spreads 5 and
  // 3, reach 89 and pad 134.
  p.strength = shadow_percent / 100.0f * static_cast<float>(base) * 0.05f;
  p.offset_a = round_i32(0.8f * p.strength);
  p.spread_a = round_i32(0.1f * p.strength);
  p.offset_b = round_i32(0.6f * static_cast<float>(p.offset_a));
  p.spread_b = round_i32(0.5f * static_cast<float>(p.spread_a));
  p.sigma_a = std::max(p.strength * kInverseSqrt3 + 0.5f, kSmallestSigma);
  p.sigma_b = std::max(0.6f * p.strength * kInverseSqrt3 + 0.5f, kSmallestSigma);
  p.reach = saturate_cast<int32_t>(std::ceil(3.0f * std::max(p.sigma_a, p.sigma_b)));
  // Summed in 64 bits because saturated 32-bit terms could overflow before the limit check.
  const int64_t pad = int64_t{p.spread_a} + std::abs(int64_t{p.offset_a}) + int64_t{p.reach};
  if (pad > kMaxJigsawShadowPad) {
    return std::unexpected(EngineError{
        fmt::format("阴影强度 {} 过大：阴影范围 {} 像素超过上限 {}", shadow_percent, pad, kMaxJigsawShadowPad), {}});
  }
  p.pad = static_cast<int32_t>(pad);
  p.margin = p.pad + 2;
  p.cache_key = std::min(std::max(round_u32(10.0f * p.strength), 1u), 65535u);
  return p;
}

}  // namespace engine
