// The LaMa model's side of brush inpainting: the 512 × 512 tensors of the photo and its mask, the model run
// under the session slot, the repaint scaled back to the working size, and the feathered blend alpha.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"

namespace engine {

inline constexpr uint32_t kLamaSide = 512;

struct LamaInputs {
  std::vector<float> image;  // 1 × 3 × 512 × 512, byte / 255
  std::vector<float> mask;   // 1 × 1 × 512 × 512, 1 where the mask is set
};

// The W × H mask resized by nearest neighbour to 512 × 512 (pixel centres, ratios in single precision).
std::vector<uint8_t> lama_mask_512(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height);
// The working image at 512 × 512 (Lanczos3, aspect not kept) and the mask, as the model's inputs.
LamaInputs lama_inputs(const Rgb8Image& image, const std::vector<uint8_t>& mask);

// Output 0 of the model for "image" and "mask", copied out under the slot's lock; errors are the runtime's.
std::expected<std::vector<float>, std::string> run_lama(SessionSlotCell& slot, const LamaInputs& inputs);

// The model's three 512 × 512 planes (0..255) as an image scaled to W × H with Lanczos3. An output with fewer
// values is refused.
std::expected<Rgb8Image, std::string> lama_repaint(std::span<const float> output, uint32_t width, uint32_t height);

// The blend weight of the repaint: trailing means of `feather` pixels along rows, then columns, zero off the
// mask, at least `floor` on the mask's pixels of row 0 and column 0.
std::vector<float> feather_alpha(const std::vector<uint8_t>& dilated_mask, uint32_t width, uint32_t height,
                                 uint32_t feather, float floor);

}  // namespace engine
