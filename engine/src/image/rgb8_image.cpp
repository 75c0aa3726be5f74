#include "image/rgb8_image.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstring>

#include "image/pixel_convert.h"
#include "runtime/huge_pages.h"

namespace engine {

namespace {

// Below this a copy is done in one thread: the tasks would cost more than they save.
constexpr size_t kParallelCopyBytes = size_t{1} << 20;

}  // namespace

DecodedImage to_decoded_image(Rgb8Image&& image) {
  return DecodedImage{image.width, image.height, PixelLayout::RGB8, std::move(image.pixels)};
}

Rgb8Image to_rgb8(DecodedImage&& image) {
  if (image.layout == PixelLayout::RGB8) return Rgb8Image{image.width, image.height, std::move(image.u8())};
  return to_rgb8(static_cast<const DecodedImage&>(image));
}

Rgb8Image copy_rgb8(const Rgb8Image& image) {
  const size_t size = image.pixels.size();
  if (size < kParallelCopyBytes) return Rgb8Image{image.width, image.height, advised_copy(image.pixels)};
  // Zeroing first costs one serial pass; copying a photo in one thread costs more than that, faults included.
  std::vector<uint8_t> pixels = zeroed_vector<uint8_t>(size);
  tbb::parallel_for(tbb::blocked_range<size_t>(0, size, kParallelCopyBytes / 4),
                    [&](const tbb::blocked_range<size_t>& part) {
                      std::memcpy(pixels.data() + part.begin(), image.pixels.data() + part.begin(), part.size());
                    });
  return Rgb8Image{image.width, image.height, std::move(pixels)};
}

Rgb8Image to_rgb8(const DecodedImage& image) {
  DecodedImage rgb = convert_layout(image, PixelLayout::RGB8);
  return Rgb8Image{rgb.width, rgb.height, std::move(rgb.u8())};
}

}  // namespace engine
