// Reads written image files with an independent decoder (Pillow under Debian's /usr/bin/python3), so the
// tests see what another program sees of our JPEG and PNG files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::testing {

// How far another decoder's pixels may lie from the ones we meant: no channel of any pixel further than
// `most` levels, and the mean of every channel's difference no more than `mean`.
struct PixelBound {
  int most = 0;
  double mean = 0;
};

// Lossless files (PNG) are read back exactly.
inline constexpr PixelBound kLosslessBound{0, 0};
// A JPEG we wrote at quality 90 or more from a smooth picture (neighbours a level or two apart, as
// smooth_rgb8): quantising such blocks moves a pixel by a few levels and the mean by well under one, while a
// flip, a shift of a pixel or two, a wrong stride or a channel swap moves the mean by several levels.
inline constexpr PixelBound kSmoothJpegBound{6, 1.0};
// Two decoders reading the same JPEG (Pillow and ours are both libjpeg-turbo with its accurate IDCT and smooth
// chroma upsampling) see the same pixels; one level allows for another build's rounding.
inline constexpr PixelBound kSameJpegBound{1, 0.05};

enum class OtherDecoderPixels { first_only, every_pixel };

struct OtherDecoderView {
  std::string format;  // "JPEG", "PNG"
  uint32_t width = 0;
  uint32_t height = 0;
  std::string mode;        // "RGB", "RGBA", "L", "LA", "I" (16-bit grey) ...
  int jpeg_sampling = -1;  // 0 4:4:4, 1 4:2:2, 2 4:2:0; -1 for other files
  std::vector<int> first_pixel;
  std::vector<uint8_t> rgba;  // with OtherDecoderPixels::every_pixel: every pixel as Pillow converts it to RGBA
};

// None when the file cannot be decoded to the last pixel.
std::optional<OtherDecoderView> decode_with_other_decoder(
    const std::string& path, OtherDecoderPixels pixels = OtherDecoderPixels::first_only);

// Whether the view's rgba lies within `bound` of `expected`, rows of the view's width with `channels` values
// a pixel (3: RGB, the alpha not compared; 4: RGBA). The failure gives the mean, how many pixels are off and
// the worst of them.
::testing::AssertionResult pixels_within(const OtherDecoderView& seen, std::span<const uint8_t> expected,
                                         int channels, PixelBound bound);

}  // namespace engine::testing
