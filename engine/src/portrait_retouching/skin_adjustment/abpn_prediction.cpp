/*
 * Turns an RGB region of any size into a gray layer of that same size. Large regions are first
 * averaged down in whole blocks, then resized to the model's square, converted to planar floats
 * and run in the session slot. The output's shape is checked before the layer is resampled,
 * because the resampling indexes by that shape without checks of its own. Failures come back as
 * error values.
 */
#include "portrait_retouching/skin_adjustment/abpn_prediction.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <array>
#include <cstddef>

#include "image/resample.h"
#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"

namespace engine {
namespace {

constexpr std::string_view kPortraitGeneratorId = "portrait_generator";
constexpr std::array<int64_t, 4> kAbpnInputShape = {1, 3, kAbpnModelSide, kAbpnModelSide};

// Dimensions are tested for sign before they are multiplied, so the product compared with the
// value count is positive. Two channels are refused because the blend reads either channel 0 alone
// or channels 0 to 2.
bool abpn_layer_shape_usable(const std::vector<int64_t>& shape, std::size_t valueCount) {
  if (shape.size() != 4 || shape[0] != 1 || shape[2] <= 0 || shape[3] <= 0) return false;
  if (shape[1] != 1 && shape[1] < 3) return false;
  return valueCount == static_cast<std::size_t>(shape[1] * shape[2] * shape[3]);
}

}  // namespace

Rgb8Image abpn_box_downscale(const Rgb8Image& region, const AbpnDownscale& downscale) {
  Rgb8Image out{downscale.width, downscale.height,
                std::vector<uint8_t>(std::size_t{downscale.width} * downscale.height * 3)};
  // Output size times factor never exceeds the region when both come from abpn_downscale_factors,
  // so block reads stay inside it. Leftover columns and rows are dropped: a width of 2049 with
  // factor 2 gives 1024 blocks and ignores the last column.
  const uint32_t blockArea = downscale.factor_x * downscale.factor_y;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, out.height, 8), [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t y = range.begin(); y != range.end(); ++y)
      for (std::size_t x = 0; x < out.width; ++x)
        for (std::size_t c = 0; c < 3; ++c) {
          uint32_t sum = 0;
          for (std::size_t by = 0; by < downscale.factor_y; ++by)
            for (std::size_t bx = 0; bx < downscale.factor_x; ++bx) {
              const std::size_t sy = y * downscale.factor_y + by;
              const std::size_t sx = x * downscale.factor_x + bx;
              sum += region.pixels[(sy * region.width + sx) * 3 + c];
            }
          // Integer division truncates: a 2 × 2 block summing to 43 gives 10.
          out.pixels[(y * out.width + x) * 3 + c] = static_cast<uint8_t>(sum / blockArea);
        }
  });
  return out;
}

std::vector<float> abpn_model_input(const Rgb8Image& square) {
  const std::size_t plane = std::size_t{square.width} * square.height;
  std::vector<float> input(plane * 3);
  // Interleaved bytes become three consecutive planes, with 0 mapped to -1 and 255 to 1.
  for (std::size_t p = 0; p < plane; ++p)
    for (std::size_t c = 0; c < 3; ++c)
      input[c * plane + p] = (static_cast<float>(square.pixels[p * 3 + c]) / 255.0f - 0.5f) * 2.0f;
  return input;
}

std::expected<FloatNdArray, std::string> run_portrait_generator(SessionSlotCell& slot, std::span<const float> input) {
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<FloatNdArray, std::string> {
    // The copy lives until the callable returns, so the tensor's buffer outlasts the run.
    const std::vector<float> copy(input.begin(), input.end());
    const std::array inputs = {float_input_tensor_over(copy, kAbpnInputShape)};
    auto outputs = session.run(inputs);
    if (!outputs) return std::unexpected(outputs.error());
    if (outputs->empty()) return std::unexpected(std::string("pred_mg 输出提取失败"));
    const auto view = float_output_view(outputs->front());
    if (!view) return std::unexpected(std::string("pred_mg 输出提取失败"));
    // The values are copied out of the view because the session outputs end with this callable.
    return FloatNdArray{view->shape, std::vector<float>(view->values.begin(), view->values.end())};
  });
}

std::expected<GrayLayer, EngineError> abpn_predict_layer(SessionSlotCell& slot, const Rgb8Image& region) {
  const AbpnDownscale downscale = abpn_downscale_factors(region.width, region.height);
  const bool boxed = downscale.factor_x >= 2 || downscale.factor_y >= 2;
  const Rgb8Image source = boxed ? abpn_box_downscale(region, downscale) : Rgb8Image{};
  // The reference avoids copying a region that needs no boxing; source must stay alive as long as
  // reduced is used.
  const Rgb8Image& reduced = boxed ? source : region;
  // Both sides go to 512 whatever the aspect ratio: 2500 × 3000 is boxed to 1250 × 1500, then
  // squeezed to a square. Resampling the layer to the region's size undoes the distortion.
  const Rgb8Image square{kAbpnModelSide, kAbpnModelSide,
                         resample_u8(reduced.pixels, reduced.width, reduced.height, 3, kAbpnModelSide, kAbpnModelSide,
                                     ResampleFilter::Lanczos3)};
  const std::vector<float> input = abpn_model_input(square);
  // The input is prepared outside the callable, so a repeated run can reuse it.
  auto output = run_with_gpu_recovery(kPortraitGeneratorId, [&] { return run_portrait_generator(slot, input); });
  if (!output) return std::unexpected(output.error());
  if (!abpn_layer_shape_usable(output->shape, output->values.size()))
    return std::unexpected(inference_error_without_recovery(
        kPortraitGeneratorId, fmt::format("unsupported gray layer shape [{}]", fmt::join(output->shape, ", "))));
  const GrayLayer predicted{{1, output->shape[1], output->shape[2], output->shape[3]}, std::move(output->values)};
  return abpn_resample_layer(predicted, region.width, region.height);
}

}  // namespace engine
