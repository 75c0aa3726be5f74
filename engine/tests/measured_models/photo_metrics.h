// Measures of how close a repaired photo is to the original it was made from, over a mask or a box, and the
// damage the repair tests put on real photos.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine::testing {

// Peak signal to noise ratio in dB of `image` against `truth` over the pixels where `mask` is not 0.
double masked_psnr(const Rgb8Image& image, const Rgb8Image& truth, const std::vector<uint8_t>& mask);
// The mean of |image − truth| (and of image − truth) over the channels of the pixels where `mask` is set.
double masked_mean_difference(const Rgb8Image& image, const Rgb8Image& truth, const std::vector<uint8_t>& mask);
double masked_mean_signed(const Rgb8Image& image, const Rgb8Image& truth, const std::vector<uint8_t>& mask);

// `image` with the masked pixels set to the mean colour of the unmasked pixels that touch the mask.
Rgb8Image flat_fill_of_border_mean(const Rgb8Image& image, const std::vector<uint8_t>& mask);
// The mean absolute difference, over the channels, between each masked pixel on the mask's border and its
// unmasked neighbours (left, right, up, down).
double border_step(const Rgb8Image& image, const std::vector<uint8_t>& mask);

// `image` with a straight line of `colour` from `from` to `to`, every pixel within `half_width` of it.
Rgb8Image with_line_drawn(const Rgb8Image& image, FacePoint from, FacePoint to, float half_width,
                          std::array<uint8_t, 3> colour);

// PSNR in dB and the mean structural similarity of the luminance (8 × 8 windows, step 4, the usual
// constants) of `image` against `truth` inside `box`.
double box_psnr(const Rgb8Image& image, const Rgb8Image& truth, const FaceBox& box);
double box_ssim(const Rgb8Image& image, const Rgb8Image& truth, const FaceBox& box);

// With VEXILO_SHOTS naming a folder, `before` and `after` side by side as a PNG in it, numbered in the
// order of the calls, for looking at the results; nothing otherwise.
void save_shot(const Rgb8Image& before, const Rgb8Image& after);

}  // namespace engine::testing
