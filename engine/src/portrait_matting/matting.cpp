/*
 * Turns a photo into a cut-out in three timed stages: the photo is resized to the model's square
 * and normalised, output 0 of the session is read as logits and becomes a 0..1 mask, and the mask
 * is laid back over the full-size colours. Real and warm-up runs both go through run_in_slot, with
 * run_with_gpu_recovery around it. Failures inside the slot are plain strings and leave the
 * recovery wrapper as EngineError. run_portrait_matting expects a model whose slot is already set.
 */
#include "portrait_matting/matting.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "image/resample.h"
#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"
#include "models/registry/loaded_models.h"
#include "portrait_matting/bilinear_taps.h"
#include "portrait_matting/matting_log.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::array<float, 3> kMean = {0.485f, 0.456f, 0.406f};
constexpr std::array<float, 3> kStd = {0.229f, 0.224f, 0.225f};

// Output 0 as floats, 16-bit values widened to their exact half-precision values.
std::expected<std::vector<float>, std::string> output_floats(const Ort::Value& value) {
  const auto info = value.GetTensorTypeAndShapeInfo();
  const size_t count = info.GetElementCount();
  switch (info.GetElementType()) {
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT: {
      const float* data = value.GetTensorData<float>();
      // Copied out because the tensor belongs to the caller's `outputs`, which is destroyed when
      // its lambda returns.
      return std::vector<float>(data, data + count);
    }
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16: {
      const Ort::Float16_t* data = value.GetTensorData<Ort::Float16_t>();
      std::vector<float> widened(count);
      std::transform(data, data + count, widened.begin(), [](Ort::Float16_t half) { return half.ToFloat(); });
      return widened;
    }
    default:
      return std::unexpected(fmt::format("mask 输出类型不支持: {}", static_cast<int>(info.GetElementType())));
  }
}

// Returns {height, width} from the last two dimensions: [1, 512, 640] is read from index 1 and [1,
// 1, 512, 640] from index 2, both giving {512, 640}. The leading dimensions are not examined.
std::expected<std::pair<uint32_t, uint32_t>, std::string> mask_size(const std::vector<int64_t>& shape) {
  size_t at = 0;
  if (shape.size() == 3) {
    at = 1;
  } else if (shape.size() == 4) {
    at = 2;
  } else {
    return std::unexpected(fmt::format("不支持的 mask 输出形状: [{}]", fmt::join(shape, ", ")));
  }
  // A negative dimension would wrap to a huge size in the unsigned casts below.
  if (shape[at] < 0 || shape[at + 1] < 0) {
    return std::unexpected(fmt::format("不支持的 mask 输出形状: [{}]", fmt::join(shape, ", ")));
  }
  return std::pair{static_cast<uint32_t>(shape[at]), static_cast<uint32_t>(shape[at + 1])};
}

// Halves round away from zero, so 0.5 gives 127.5 and then 128. The clamp must come before the
// cast, since converting a float outside the byte's range is undefined.
uint8_t alpha_byte(float value) {
  return static_cast<uint8_t>(std::min(std::max(std::round(value * 255.0f), 0.0f), 255.0f));
}

// `m` takes the row before the column. The four weights sum to 1: with fx and fy both 0.5, each
// tap counts 0.25.
float bilinear(const MattingMask& mask, float sx, float sy) {
  const BilinearTaps t = bilinear_taps(sx, sy, mask.width, mask.height);
  auto m = [&](uint32_t y, uint32_t x) { return mask.values[size_t{y} * mask.width + x]; };
  return m(t.y1, t.x1) * t.fy * t.fx + m(t.y1, t.x0) * t.fy * (1 - t.fx) + m(t.y0, t.x1) * (1 - t.fy) * t.fx +
         m(t.y0, t.x0) * (1 - t.fy) * (1 - t.fx);
}

// The callable only reads `input`, so calling it again repeats the same run.
std::expected<MattingMask, EngineError> run_model(SessionSlotCell& slot, std::span<const float> input, uint32_t side) {
  return run_with_gpu_recovery(kPortraitMattingModelId, [&] { return run_matting_session(slot, input, side); });
}

std::expected<void, std::string> warmup_session(SessionSlotCell& slot, std::span<const float> input, uint32_t side) {
  const std::array<int64_t, 4> shape = {1, 3, side, side};
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<void, std::string> {
    const std::array inputs = {float_input_tensor_over(input, shape)};
    auto outputs = session.run(inputs);
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    // The converted values are dropped; the conversion only shows that the element type is
    // readable. The shape is not looked at, so an unsupported one first appears in a real run.
    if (outputs->empty() || !output_floats(outputs->front())) return std::unexpected(std::string("warmup 输出类型不支持"));
    return {};
  });
}

}  // namespace

std::vector<float> matting_input_tensor(const Rgb8Image& resized) {
  const size_t plane = size_t{resized.width} * resized.height;
  std::vector<float> tensor(plane * 3);
  for (size_t i = 0; i < plane; ++i) {
    for (size_t c = 0; c < 3; ++c) {
      tensor[c * plane + i] = (static_cast<float>(resized.pixels[i * 3 + c]) / 255.0f - kMean[c]) / kStd[c];
    }
  }
  return tensor;
}

// `input` must hold 3 × side × side floats in the plane order of matting_input_tensor, because the
// shape is stated here independently of the span's length.
std::expected<MattingMask, std::string> run_matting_session(SessionSlotCell& slot, std::span<const float> input,
                                                            uint32_t side) {
  const std::array<int64_t, 4> shape = {1, 3, side, side};
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<MattingMask, std::string> {
    const std::array inputs = {float_input_tensor_over(input, shape)};
    auto outputs = session.run(inputs);
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    if (outputs->empty()) return std::unexpected(std::string("人像抠图模型没有输出"));
    auto values = output_floats(outputs->front());
    if (!values) return std::unexpected(std::move(values.error()));
    auto size = mask_size(outputs->front().GetTensorTypeAndShapeInfo().GetShape());
    if (!size) return std::unexpected(std::move(size.error()));
    MattingMask mask{{}, size->first, size->second};
    const size_t count = size_t{mask.height} * mask.width;
    // Too few values would make later mask lookups read past the end. Surplus ones are cut off, so
    // for [1, 2, 4, 4] the first 16 of 32 values are kept as the mask.
    if (values->size() < count) return std::unexpected(fmt::format("mask 输出长度不足: {} < {}", values->size(), count));
    values->resize(count);
    // Raw 0 becomes 0.5. For a strongly negative value such as −100 the exponential overflows to
    // infinity and the quotient is 0, so the result still lies in 0..1.
    for (float& v : *values) v = std::min(1.0f, 1.0f / (1.0f + std::exp(-v)));
    mask.values = std::move(*values);
    return mask;
  });
}

Rgba8Image cutout_from_mask(const Rgb8Image& photo, const MattingMask& mask) {
  const uint32_t w = photo.width;
  const uint32_t h = photo.height;
  Rgba8Image cutout{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
  const bool same_size = mask.width == w && mask.height == h;
  // Corners map to corners: for a mask 1024 wide and a photo 2047 wide kx is 1023 / 2046 = 0.5,
  // and the last column, 2046, samples mask column 1023. A side of one pixel would divide by zero,
  // so it samples position 0 instead.
  const float kx = w < 2 ? 0.0f : static_cast<float>(mask.width - 1) / static_cast<float>(w - 1);
  const float ky = h < 2 ? 0.0f : static_cast<float>(mask.height - 1) / static_cast<float>(h - 1);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const size_t i = size_t{y} * w + x;
      const float value = same_size ? mask.values[i]
                                    : bilinear(mask, static_cast<float>(x) * kx, static_cast<float>(y) * ky);
      std::copy_n(photo.pixels.begin() + static_cast<std::ptrdiff_t>(i * 3), 3,
                  cutout.pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
      cutout.pixels[i * 4 + 3] = alpha_byte(value);
    }
  }
  return cutout;
}

std::expected<Rgba8Image, EngineError> run_portrait_matting(const SquareInputModel& model, const DecodedImage& photo) {
  const uint32_t side = model.input_size;
  const Rgb8Image rgb = to_rgb8(photo);
  StageMs step;
  // The square resize ignores the aspect ratio; cutout_from_mask undoes the distortion by scaling
  // the two axes separately. `rgb` stays at full size for that step.
  const std::vector<float> input = matting_input_tensor(resize_rgb8(rgb, side, side, ResampleFilter::Lanczos3));
  log_info(kMattingModelLog, "{} infer preprocess(->{}x{}): {}ms orig={}x{}", kMattingTag, side, side, step.count(),
           rgb.width, rgb.height);
  step = StageMs();
  auto mask = run_model(*model.slot, input, side);
  if (!mask) return std::unexpected(std::move(mask.error()));
  log_info(kMattingModelLog, "{} infer ONNX run: {}ms mask={}x{}", kMattingTag, step.count(), mask->width,
           mask->height);
  step = StageMs();
  Rgba8Image cutout = cutout_from_mask(rgb, *mask);
  log_info(kMattingModelLog, "{} infer compose_rgba: {}ms {}x{}", kMattingTag, step.count(), rgb.width, rgb.height);
  return cutout;
}

std::expected<void, EngineError> warmup_portrait_matting() {
  const auto model = get_loaded_model_as<ModelKind::portrait_matting>(kPortraitMattingModelId);
  if (!model || !model->slot) return std::unexpected(EngineError{"人像抠图模型未加载", {}});
  const StageMs step;
  const uint32_t side = model->input_size;
  // In normalised terms zero is the mean colour, not black. Starting with size_t{3} keeps the
  // whole product in size_t.
  const std::vector<float> zeros(size_t{3} * side * side, 0.0f);
  auto ran = run_with_gpu_recovery(kPortraitMattingModelId, [&] { return warmup_session(*model->slot, zeros, side); });
  if (!ran) return ran;
  log_info(kMattingModelLog, "{} warmup ONNX: {}ms", kMattingTag, step.count());
  // Comes after the run has ended, so the buffers it freed can be included.
  release_cached_memory();
  return {};
}

}  // namespace engine
