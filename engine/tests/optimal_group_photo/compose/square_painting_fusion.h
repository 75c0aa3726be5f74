// A fusion double for the runners and the jobs built on them: op k (its expression weight) paints its 4 × 4
// square at (2k, 0) in the value 10·(k + 1) at full weight, and an op with a sharpen amount of -1 fails.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "optimal_group_photo/compose/replace_layer.h"

namespace engine::testing {

// `on_target` sees each fused op's target face, in base pixels, from the runner's threads.
inline ReplaceOpFusion square_painting_fusion(std::function<void(const DetectedFace&)> on_target = {}) {
  ReplaceOpFusion fusion;
  fusion.fuse = [on_target = std::move(on_target)](const std::string&, const Rgb8Image& base, const Rgb8Image&,
                                                   const DetectedFace& target,
                                                   const OgpReplaceOp& op) -> std::expected<FusedFaceResult, EngineError> {
    if (op.face_sharpen_amount < 0) return std::unexpected(EngineError{"op failed", {}});
    if (on_target) on_target(target);
    Rgb8Image fused = base;
    const auto k = static_cast<uint32_t>(op.expression_weight);
    for (uint32_t y = 0; y < 4; ++y) {
      for (uint32_t x = k * 2; x < k * 2 + 4; ++x) {
        for (uint32_t c = 0; c < 3; ++c) fused.pixels[(size_t{y} * base.width + x) * 3 + c] = uint8_t(10 * (k + 1));
      }
    }
    return FusedFaceResult{std::move(fused), PasteRoi{k * 2, 0, 4, 4}, RoiMask{4, 4, std::vector<float>(48, 1.0f)}};
  };
  fusion.weights = [](const OgpReplaceOp&, const DetectedFace&, const Rgb8Image&, const std::string&,
                      PasteRoi) -> std::expected<RoiMask, EngineError> { return RoiMask{}; };
  return fusion;
}

}  // namespace engine::testing
