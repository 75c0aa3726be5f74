/*
 * Runs the whole repair of a photo from brush strokes to blended result. The photo is decoded and,
 * for a large preview, shrunk together with its strokes; the strokes become a mask, which is
 * widened and given to the model with the photo. The model's repaint is blended back through an
 * alpha made from the same widened mask, and the top-left corner is evened out last. From the
 * resize on, image, mask, repaint and alpha share one working size.
 */
#include "inpaint/inpaint_service.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "image/open_image.h"
#include "image/resample.h"
#include "image/rounded_sample.h"
#include "inpaint/corner_smoothing.h"
#include "inpaint/inpaint_log.h"
#include "inpaint/lama.h"
#include "inpaint/stroke_mask.h"
#include "models/registry/loaded_models.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kLamaModelId = "lama_inpaint";

EngineError failure(std::string message) { return EngineError{std::move(message), {}}; }

// At least 1, so a very thin photo keeps a side: 12000 × 1 at s = 0.25 rounds to a height of 0,
// which becomes 1.
uint32_t scaled_side(uint32_t side, double s) {
  const double value = std::round(static_cast<double>(side) * s);
  return static_cast<uint32_t>(std::min(std::max(value, 1.0), static_cast<double>(std::numeric_limits<uint32_t>::max())));
}

// Builds the model's inputs, runs it and brings the output to the photo's size, turning the plain
// text errors of the last two steps into EngineError.
std::expected<Rgb8Image, EngineError> repaint_with_lama(SessionSlotCell& slot, const Rgb8Image& image,
                                                        const std::vector<uint8_t>& dilated) {
  const LamaInputs inputs = lama_inputs(image, dilated);
  log_info(kInpaintLog, "LaMa 推理中 ...");
  auto output = run_lama(slot, inputs);
  if (!output) return std::unexpected(failure(std::move(output.error())));
  auto repaint = lama_repaint(*output, image.width, image.height);
  if (!repaint) return std::unexpected(failure(std::move(repaint.error())));
  return std::move(*repaint);
}

}  // namespace

WorkingSize inpaint_working_size(uint32_t width, uint32_t height, bool preview) {
  const uint32_t long_side = std::max(width, height);
  if (!preview || long_side <= kInpaintPreviewLongSide) return {width, height, false};
  // One factor for both sides keeps the proportions: 6000 × 4000 gives s = 0.5 and 3000 × 2000.
  const double s = static_cast<double>(kInpaintPreviewLongSide) / static_cast<double>(long_side);
  return {scaled_side(width, s), scaled_side(height, s), true};
}

std::vector<bridge::InpaintStroke> scale_strokes(std::vector<bridge::InpaintStroke> strokes, float k) {
  for (auto& stroke : strokes) {
    for (float& value : stroke.points) value *= k;
    stroke.brush_radius *= k;
  }
  return strokes;
}

// Expects both images at the same size and one alpha per pixel. A photo value of 100 and a repaint
// value of 200 at alpha 0.25 give 75 + 50 = 125.
Rgb8Image blend_repaint(const Rgb8Image& image, const Rgb8Image& repaint, const std::vector<float>& alpha) {
  Rgb8Image result = copy_rgb8(image);
  for (size_t i = 0; i < alpha.size(); ++i) {
    const float a = alpha[i];
    if (a == 0.0f) continue;
    for (size_t c = 0; c < 3; ++c) {
      const float mixed = static_cast<float>(image.pixels[i * 3 + c]) * (1.0f - a) +
                          static_cast<float>(repaint.pixels[i * 3 + c]) * a;
      result.pixels[i * 3 + c] = rounded_byte(mixed);
    }
  }
  return result;
}

std::expected<Rgb8Image, EngineError> inpaint_with_strokes(const std::string& image_path,
                                                           const std::vector<bridge::InpaintStroke>& strokes,
                                                           bool preview) {
  if (strokes.empty()) return std::unexpected(failure("未提供任何笔触，请先涂抹需要修复的区域"));
  // Held until the call ends, so a release meanwhile does not free the session under it.
  const auto model = get_loaded_model_as<ModelKind::lama_inpaint>(kLamaModelId);
  if (!model || !model->slot) return std::unexpected(failure("涂抹消除模型未加载"));
  auto decoded = open_whole_image(image_path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  Rgb8Image image = to_rgb8(std::move(*decoded));
  const WorkingSize size = inpaint_working_size(image.width, image.height, preview);
  std::vector<bridge::InpaintStroke> working_strokes = strokes;
  if (size.shrunk) {
    log_info(kInpaintLog, "预览/work 降采样: {}x{} -> {}x{}", image.width, image.height, size.width, size.height);
    // Taken from the rounded width, so strokes follow the actual resized image; the height may
    // differ from this factor by its own rounding.
    const auto k = static_cast<float>(static_cast<double>(size.width) / static_cast<double>(image.width));
    image = resize_rgb8(image, size.width, size.height, ResampleFilter::Lanczos3);
    working_strokes = scale_strokes(std::move(working_strokes), k);
  }
  // Read after the possible resize, so that mask, dilation and feathering use the working size.
  const uint32_t width = image.width;
  const uint32_t height = image.height;
  log_info(kInpaintLog, "重建蒙版 {}x{} ...", width, height);
  const std::vector<uint8_t> mask = build_stroke_mask(working_strokes, width, height);
  // A non-empty stroke list can still mark no pixel; stopping here spares the model run.
  if (std::ranges::none_of(mask, [](uint8_t v) { return v != 0; })) {
    return std::unexpected(failure("蒙版为空，请先涂抹需要修复的区域"));
  }
  const uint32_t radius = mask_dilation_radius(width, height);
  log_info(kInpaintLog, "蒙版形态学膨胀 radius={}px", radius);
  const std::vector<uint8_t> dilated = dilate_square(mask, width, height, radius);
  // `model` stays in scope throughout this call, which keeps the slot it points to alive.
  auto repaint = repaint_with_lama(*model->slot, image, dilated);
  if (!repaint) return std::unexpected(std::move(repaint.error()));
  log_info(kInpaintLog, "Alpha 融合中 ...");
  const uint32_t feather = feather_length(width, height);
  Rgb8Image result = blend_repaint(image, *repaint, feather_alpha(dilated, width, height, feather, edge_alpha_floor(feather)));
  // Must follow the blend, because it compares and averages the blended colours. The callee
  // applies its own stricter test, a corner mask value of at least 128.
  if (dilated[0] != 0) smooth_corner_color_difference(result, dilated);
  release_cached_memory();
  return result;
}

}  // namespace engine
