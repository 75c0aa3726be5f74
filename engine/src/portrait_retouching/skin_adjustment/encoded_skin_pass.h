// The skin-colour pass as the GPU computes it (on sRGB-encoded values, without the sheen step), done on the
// CPU. An export whose GPU work falls back uses it so that it keeps the look of the GPU-rendered preview;
// the CPU skin steps work on linear values and would give another result.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "image/float_grid.h"
#include "image/working_rgb.h"
#include "portrait_retouching/skin_adjustment/skin_unify_params.h"

namespace engine {

struct EncodedSkinPassValues {
  float brightness_degree = 0.0f;
  float whitening_degree = 0.0f;
  float temperature = 0.0f;
  float tint = 0.0f;
};

// One sRGB-encoded pixel (0..1) with its raw skin and body mask values; the result is clamped to 0..1.
Rgb3f encoded_skin_pass_pixel(Rgb3f encoded, float skin, float body, const EncodedSkinPassValues& values,
                              const std::optional<SkinUnifyParams>& unify);

// The pass over a working image; both masks hold one value per pixel (the body mask is read only with a
// unification record). "encoded skin pass 遮罩尺寸不符" when a mask that is read has another size.
std::expected<WorkingRgb, std::string> encoded_skin_pass(const WorkingRgb& image, const FloatGrid& skin,
                                                         const FloatGrid& body, const EncodedSkinPassValues& values,
                                                         const std::optional<SkinUnifyParams>& unify);

}  // namespace engine
