/*
 * Enlarges one tile by an ONNX model: pixels become planar floats, the session runs them, and the
 * output's shape is checked before its values are read. The functions build on each other: a run
 * that returns raw tensors, one that returns bytes, one that adds GPU recovery and cropping, and
 * on top the choice between padding for ×2 and blocks for ×4. The block path comes back to the
 * raw-tensor run and the float conversion here, so both conversions must yield the same byte
 * values.
 */
#include "super_resolution/sr_tile_inference.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"
#include "runtime/huge_pages.h"
#include "runtime/logging.h"
#include "super_resolution/sr_log.h"
#include "super_resolution/sr_x4_blocks.h"

namespace engine {
namespace {

constexpr uint32_t kX4Block = 64;
constexpr float kByteToUnit = 0.003921569f;

// The model's input: three planes of v/255. Every value is written before the run reads it, so the room is
// left unwritten until then; a tile's rows are split over the pool, a ×4 block's stay in this thread.
std::unique_ptr<float[]> input_planes(const Rgb8Image& image) {
  const size_t width = image.width;
  const size_t plane = width * image.height;
  auto values = advised_scratch<float>(plane * 3);
  for_each_row_by_size(image.height, plane, [&](size_t y) {
    const uint8_t* pixels = image.pixels.data() + y * width * 3;
    // The planes follow one another, each `plane` values long. In a 64 × 64 block the pixel at x
    // 1, y 2 has its red at 129, green at 4225 and blue at 8321.
    float* red = values.get() + y * width;
    float* green = red + plane;
    float* blue = green + plane;
    for (size_t x = 0; x < width; ++x) {
      red[x] = static_cast<float>(pixels[x * 3]) * kByteToUnit;
      green[x] = static_cast<float>(pixels[x * 3 + 1]) * kByteToUnit;
      blue[x] = static_cast<float>(pixels[x * 3 + 2]) * kByteToUnit;
    }
  });
  return values;
}

// A model value clamped to 0..1, NaN to 0.
float clamped_unit(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }

// Truncates instead of rounding: 0.5 gives 127.5 and so 127, while 1.2 is first cut to 1 and gives
// 255. The clamp must precede the cast, because converting NaN or a float outside the byte's range
// is undefined.
uint8_t unit_to_byte(float value) { return static_cast<uint8_t>(clamped_unit(value) * 255.0f); }

std::expected<TensorLayout, std::string> output_layout(const std::vector<int64_t>& shape, uint32_t expected_height,
                                                       uint32_t expected_width) {
  if (shape.size() != 4 || shape[0] != 1 || shape[1] != 3) {
    return std::unexpected(fmt::format("超分输出须为 NCHW 1×3×H×W，实际 [{}]", fmt::join(shape, ", ")));
  }
  const int64_t oh = shape[2];
  const int64_t ow = shape[3];
  // Compared as signed 64-bit numbers, so a negative dimension is refused here too. A smaller
  // output must fail, as reading it at the expected size would run past its rows.
  if (oh < expected_height || ow < expected_width) {
    return std::unexpected(
        fmt::format("超分输出 shape {}x{} 小于 infer×scale {}x{}", oh, ow, expected_height, expected_width));
  }
  if (oh != expected_height || ow != expected_width) {
    log_warn(kSrResolutionLog, "超分 ORT shape {}x{} 与 infer×scale {}x{} 不一致，按后者读回", oh, ow, expected_height,
             expected_width);
  }
  // Width and height describe the part to read, the strides the real tensor. With 256 × 256
  // expected and an output 264 high and 272 wide, rows lie 272 values apart and planes 71808.
  return TensorLayout{expected_width, expected_height, static_cast<size_t>(ow), static_cast<size_t>(oh * ow)};
}

}  // namespace

void unit_byte_values(const float* values, float* out, size_t count) {
  size_t i = 0;
#if defined(__x86_64__)
  // max keeps its second operand (0) for NaN, as clamped_unit does.
  for (; i + 4 <= count; i += 4) {
    const __m128 unit = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(values + i), _mm_setzero_ps()), _mm_set1_ps(1.0f));
    _mm_storeu_ps(out + i, _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(unit, _mm_set1_ps(255.0f)))));
  }
#endif
  // Takes what is left after the groups of four: with a count of 10 the last 2, and without SSE2
  // all 10.
  for (; i < count; ++i) out[i] = static_cast<float>(unit_to_byte(values[i]));
}

Rgb8Image tensor_to_rgb(const TensorLayout& layout, std::span<const float> values) {
  Rgb8Image image{layout.width, layout.height, std::vector<uint8_t>(size_t{layout.width} * layout.height * 3)};
  for_each_row_by_size(layout.height, size_t{layout.width} * layout.height, [&](size_t y) {
    const float* red = values.data() + y * layout.row_stride;
    const float* green = red + layout.plane_stride;
    const float* blue = green + layout.plane_stride;
    uint8_t* out = image.pixels.data() + y * layout.width * 3;
    for (size_t x = 0; x < layout.width; ++x) {
      out[x * 3] = unit_to_byte(red[x]);
      out[x * 3 + 1] = unit_to_byte(green[x]);
      out[x * 3 + 2] = unit_to_byte(blue[x]);
    }
  });
  return image;
}

std::expected<SrModelOutput, std::string> sr_run_model_output(SessionSlotCell& slot, const Rgb8Image& image,
                                                              uint32_t expected_height, uint32_t expected_width) {
  // Filled before the slot is entered and owned out here, so the buffer outlives the run that
  // reads it through the span.
  const std::unique_ptr<float[]> input = input_planes(image);
  const std::span<const float> values(input.get(), size_t{image.width} * image.height * 3);
  const std::array<int64_t, 4> shape = {1, 3, image.height, image.width};
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<SrModelOutput, std::string> {
    const std::array inputs = {float_input_tensor_over(values, shape)};
    auto outputs = session.run(inputs);
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    if (outputs->empty()) return std::unexpected(std::string("超分模型没有输出"));
    auto view = float_output_view(outputs->front());
    if (!view) return std::unexpected(std::move(view.error()));
    auto layout = output_layout(view->shape, expected_height, expected_width);
    if (!layout) return std::unexpected(std::move(layout.error()));
    // The tensors leave together with the view into them; without them `values` would point at
    // freed memory.
    return SrModelOutput{std::move(*outputs), *layout, view->values};
  });
}

std::expected<Rgb8Image, std::string> sr_run_model(SessionSlotCell& slot, const Rgb8Image& image,
                                                   uint32_t expected_height, uint32_t expected_width) {
  auto output = sr_run_model_output(slot, image, expected_height, expected_width);
  if (!output) return std::unexpected(std::move(output.error()));
  return tensor_to_rgb(output->layout, output->values);
}

std::expected<Rgb8Image, EngineError> sr_infer_tile(SessionSlotCell& slot, const Rgb8Image& image,
                                                    uint32_t valid_width, uint32_t valid_height, uint32_t scale) {
  auto enlarged = run_with_gpu_recovery(kSuperResolutionModelId, [&] {
    // Height goes before width in this call, unlike in the valid sizes above. Both are taken from
    // the padded input, since that is what the model sees.
    return sr_run_model(slot, image, scale * image.height, scale * image.width);
  });
  if (!enlarged) return enlarged;
  if (valid_width == image.width && valid_height == image.height) return enlarged;
  // Cuts off the enlarged padding: a 101 × 80 tile padded to 102 × 80 comes back from ×2 as 204 ×
  // 160 and leaves as 202 × 160.
  return copy_rgb_region(*enlarged, 0, 0, scale * valid_width, scale * valid_height);
}

std::expected<Rgb8Image, EngineError> sr_upscale_block(const SuperResolutionModel& model, const Rgb8Image& tile,
                                                       uint32_t scale, AccumulationPlanes* workspace) {
  SessionSlotCell& slot = *model.slot;
  if (model.scale() == 2) {
    const uint32_t right = tile.width % 2;
    const uint32_t bottom = tile.height % 2;
    if (right == 0 && bottom == 0) return sr_infer_tile(slot, tile, tile.width, tile.height, scale);
    return sr_infer_tile(slot, pad_rgb_replicate_edge(tile, right, bottom), tile.width, tile.height, scale);
  }
  // A tile of exactly one block has nothing to join, so it skips the planes and weights.
  if (tile.width == kX4Block && tile.height == kX4Block) return sr_infer_tile(slot, tile, kX4Block, kX4Block, 4);
  // The callee resets the planes to the size it needs, so earlier contents are lost and two calls
  // must not share a workspace at the same time.
  if (workspace) return upscale_x4_in_blocks(slot, tile, *workspace);
  AccumulationPlanes planes(0, 0);
  return upscale_x4_in_blocks(slot, tile, planes);
}

}  // namespace engine
