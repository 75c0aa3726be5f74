#include "face/alignment/resize_for_model_input.h"

#include <algorithm>

namespace engine {

DecodedImage resize_for_model_input(const Rgb8Image& image, uint32_t width, uint32_t height, ResampleFilter filter) {
  // The filter's weights are normalised, so resampling the bytes and scaling by 1/255 afterwards equals
  // resampling the scaled values, without a float copy of the whole source.
  const std::vector<float> rgb = resample_u8_to_f32(image.pixels, image.width, image.height, 3, width, height, filter);
  DecodedImage out{width, height, PixelLayout::RGBA32F, std::vector<float>(size_t{width} * height * 4)};
  std::vector<float>& rgba = out.f32();
  for (size_t p = 0, n = rgb.size() / 3; p < n; ++p) {
    rgba[p * 4 + 0] = rgb[p * 3 + 0] / 255.0f;
    rgba[p * 4 + 1] = rgb[p * 3 + 1] / 255.0f;
    rgba[p * 4 + 2] = rgb[p * 3 + 2] / 255.0f;
    rgba[p * 4 + 3] = 1.0f;
  }
  return out;
}

}  // namespace engine
