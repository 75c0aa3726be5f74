/*
 * Builds planar float tensors from a photo and its byte mask, runs the model on them, and turns
 * its planar output back into an interleaved image of the requested size. lama_inputs makes what
 * run_lama takes, and the vector run_lama returns has the layout lama_repaint reads. feather_alpha
 * stands apart from the model: it works on a mask at the caller's size and gives one blend weight
 * per pixel.
 */
#include "inpaint/lama.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "image/resample.h"
#include "image/rounded_sample.h"
#include "models/ort_tensors.h"

namespace engine {
namespace {

// Values in one channel, 512 · 512 = 262144, which is also the distance between the same pixel's
// channels in a planar tensor.
constexpr size_t kLamaPlane = size_t{kLamaSide} * kLamaSide;
constexpr std::array<int64_t, 4> kImageShape = {1, 3, kLamaSide, kLamaSide};
constexpr std::array<int64_t, 4> kMaskShape = {1, 1, kLamaSide, kLamaSide};

// The row replaced by the trailing means of its last min(x + 1, length) values.
void trailing_row_mean(float* row, size_t count, uint32_t length, std::vector<float>& scratch) {
  // The row is overwritten from the left, while the value leaving the window must still be the
  // original one, so the sums read this copy.
  scratch.assign(row, row + count);
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    sum += scratch[i];
    // With length 3 the row 3, 6, 9, 12 becomes 3, 4.5, 6, 9: at i = 3 the sum 30 loses the first
    // 3 and 27 / 3 is 9. The length must be at least 1, as it is the divisor.
    if (i >= length) sum -= scratch[i - length];
    row[i] = static_cast<float>(sum / static_cast<double>(std::min<size_t>(i + 1, length)));
  }
}

}  // namespace

std::vector<uint8_t> lama_mask_512(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height) {
  if (width == kLamaSide && height == kLamaSide) return mask;
  std::vector<uint8_t> resized(kLamaPlane);
  const float x_ratio = static_cast<float>(width) / static_cast<float>(kLamaSide);
  const float y_ratio = static_cast<float>(height) / static_cast<float>(kLamaSide);
  for (uint32_t j = 0; j < kLamaSide; ++j) {
    // Half a pixel is added before scaling so the sample comes from the middle of the target
    // pixel: at height 1024 the ratio is 2, row 0 reads row 1 and row 511 reads row 1023. The min
    // keeps a rounded product from passing the last row.
    const auto sy = std::min(static_cast<uint32_t>(std::floor((static_cast<float>(j) + 0.5f) * y_ratio)), height - 1);
    for (uint32_t i = 0; i < kLamaSide; ++i) {
      const auto sx = std::min(static_cast<uint32_t>(std::floor((static_cast<float>(i) + 0.5f) * x_ratio)), width - 1);
      resized[size_t{j} * kLamaSide + i] = mask[size_t{sy} * width + sx];
    }
  }
  return resized;
}

LamaInputs lama_inputs(const Rgb8Image& image, const std::vector<uint8_t>& mask) {
  const Rgb8Image small = image.width == kLamaSide && image.height == kLamaSide
                              ? image
                              : resize_rgb8(image, kLamaSide, kLamaSide, ResampleFilter::Lanczos3);
  // The mask is read with the image's width and height, so both must have the same size.
  const std::vector<uint8_t> small_mask = lama_mask_512(mask, image.width, image.height);
  LamaInputs inputs{std::vector<float>(3 * kLamaPlane), std::vector<float>(kLamaPlane)};
  for (size_t i = 0; i < kLamaPlane; ++i) {
    // Interleaved bytes become separate planes: the green byte of pixel 0, at index 1, lands at
    // index 262144.
    for (size_t c = 0; c < 3; ++c) inputs.image[c * kLamaPlane + i] = static_cast<float>(small.pixels[i * 3 + c]) / 255.0f;
    // A byte other than 0 counts as set here; the threshold of 128 used in dilate_square does not
    // apply.
    inputs.mask[i] = small_mask[i] != 0 ? 1.0f : 0.0f;
  }
  return inputs;
}

std::expected<std::vector<float>, std::string> run_lama(SessionSlotCell& slot, const LamaInputs& inputs) {
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::vector<float>, std::string> {
    // Names and tensors are paired by position, so both arrays must keep the same order.
    const std::array<const char*, 2> names = {"image", "mask"};
    const std::array values = {float_input_tensor_over(inputs.image, kImageShape),
                               float_input_tensor_over(inputs.mask, kMaskShape)};
    auto outputs = session.run(names, values, session.output_name_ptrs().first(1));
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    if (outputs->empty()) return std::unexpected(std::string("LaMa 模型没有输出"));
    auto view = float_output_view(outputs->front());
    if (!view) return std::unexpected(std::move(view.error()));
    // The outputs are local to this lambda, so the values are returned in a vector of their own.
    return std::vector<float>(view->values.begin(), view->values.end());
  });
}

std::expected<Rgb8Image, std::string> lama_repaint(std::span<const float> output, uint32_t width, uint32_t height) {
  // The loop below reads up to index 786431 without further checks; values beyond that are
  // ignored.
  if (output.size() < 3 * kLamaPlane) {
    return std::unexpected(
        fmt::format("LaMa 输出数据不足: {} 个值，至少需要 3×512×512 = {}", output.size(), 3 * kLamaPlane));
  }
  Rgb8Image repaint{kLamaSide, kLamaSide, std::vector<uint8_t>(3 * kLamaPlane)};
  for (size_t i = 0; i < kLamaPlane; ++i) {
    // The inputs were divided by 255, but the output is already on the byte scale and is not
    // multiplied back.
    for (size_t c = 0; c < 3; ++c) repaint.pixels[i * 3 + c] = rounded_byte(output[c * kLamaPlane + i]);
  }
  if (width == kLamaSide && height == kLamaSide) return repaint;
  return resize_rgb8(repaint, width, height, ResampleFilter::Lanczos3);
}

std::vector<float> feather_alpha(const std::vector<uint8_t>& dilated_mask, uint32_t width, uint32_t height,
                                 uint32_t feather, float floor) {
  std::vector<float> alpha(dilated_mask.size());
  std::ranges::transform(dilated_mask, alpha.begin(), [](uint8_t v) { return static_cast<float>(v) / 255.0f; });
  // A feather of 0 acts as 1, a window of one pixel that leaves the weights as they are and avoids
  // dividing by zero.
  const uint32_t length = std::max<uint32_t>(feather, 1);
  std::vector<float> scratch;
  for (size_t y = 0; y < height; ++y) {
    trailing_row_mean(alpha.data() + y * width, width, length, scratch);
  }
  // Columns row by row, a running sum per column, so the pass reads memory in order.
  std::vector<float> rows_done = alpha;
  std::vector<double> sums(width, 0.0);
  for (size_t y = 0; y < height; ++y) {
    const double count = static_cast<double>(std::min<size_t>(y + 1, length));
    for (size_t x = 0; x < width; ++x) {
      sums[x] += rows_done[y * width + x];
      // The row leaving the window has already been replaced in alpha, so it is taken from the
      // copy made after the row pass.
      if (y >= length) sums[x] -= rows_done[(y - length) * width + x];
      alpha[y * width + x] = static_cast<float>(sums[x] / count);
    }
  }
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      const size_t at = y * width + x;
      if (dilated_mask[at] == 0) {
        // The windows reach left and up, so the means spill past the right and lower mask edges;
        // this cuts the spill off. The ramp therefore lies inside the left and upper edges: with
        // length 5 a long masked run starting at x = 10 gets row means 0.2, 0.4, 0.6, 0.8, 1.
        alpha[at] = 0.0f;
      } else if (x == 0 || y == 0) {
        // NaN needs its own case because std::max would return it when it is the first argument.
        alpha[at] = std::isnan(alpha[at]) ? floor : std::max(alpha[at], floor);
      }
    }
  }
  return alpha;
}

}  // namespace engine
