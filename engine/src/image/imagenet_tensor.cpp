/*
 * Turns interleaved RGB bytes into planar normalised floats: byte i * 3 + c becomes element c *
 * plane + i.
 */
#include "image/imagenet_tensor.h"

namespace engine {

std::vector<float> imagenet_planar_tensor(const Rgb8Image& image) {
  const size_t plane = size_t{image.width} * image.height;
  std::vector<float> tensor(plane * 3);
  for (size_t i = 0; i < plane; ++i) {
    for (size_t c = 0; c < 3; ++c) tensor[c * plane + i] = imagenet_normalised(image.pixels[i * 3 + c], c);
  }
  return tensor;
}

}  // namespace engine
