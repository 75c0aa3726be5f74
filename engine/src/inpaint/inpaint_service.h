// Brush inpainting of a photo: the strokes' mask, widened, repainted by the LaMa model at 512 × 512 and
// blended back through a feathered alpha, then the corner's colour difference evened out.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "bridge/records/inpaint.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kInpaintPreviewLongSide = 3000;

// The working size: a preview of a photo longer than 3000 pixels is shrunk to that long side.
struct WorkingSize {
  uint32_t width;
  uint32_t height;
  bool shrunk;
};
WorkingSize inpaint_working_size(uint32_t width, uint32_t height, bool preview);

// The strokes with every coordinate and radius multiplied by k.
std::vector<bridge::InpaintStroke> scale_strokes(std::vector<bridge::InpaintStroke> strokes, float k);

// The blend of the photo and the repaint by alpha; pixels with alpha 0 keep their exact value.
Rgb8Image blend_repaint(const Rgb8Image& image, const Rgb8Image& repaint, const std::vector<float>& alpha);

// The repaired photo at the working size. Checks in order: strokes, model, photo, mask.
std::expected<Rgb8Image, EngineError> inpaint_with_strokes(const std::string& image_path,
                                                           const std::vector<bridge::InpaintStroke>& strokes,
                                                           bool preview);

}  // namespace engine
