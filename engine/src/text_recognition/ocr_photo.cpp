/*
 * Reads one photo: decodes it, shrinks it if large, runs it on a lane engine or the fall-back, and
 * filters the blocks into texts. The local copy of the pool keeps the chosen engine alive during
 * the run. Errors from opening the photo or loading the fall-back pass unchanged, while errors of
 * a run gain the "OCR detect" prefix.
 */
#include "text_recognition/ocr_photo.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "image/open_image.h"
#include "image/resample.h"
#include "text_recognition/ocr_fallback_engine.h"
#include "text_recognition/ocr_lanes.h"
#include "text_recognition/ocr_run_image.h"
#include "text_recognition/ocr_text_filter.h"

namespace engine {
namespace {

constexpr uint32_t kReduceAbove = 2800;
constexpr float kReducedLongSide = 2048.0f;

std::expected<std::vector<OcrTextBlock>, EngineError> run_on_fallback(const Rgb8Image& image, bool fast_ocr) {
  auto engine = get_ocr_fallback_engine(fast_ocr);
  if (!engine) return std::unexpected(std::move(engine.error()));
  // Held until the function returns, so other photos on this engine wait for the whole run.
  auto pipeline = (*engine)->lock();
  auto blocks = ocr_run_pipeline(image, *pipeline);
  if (!blocks) return std::unexpected(ocr_detect_error(EngineError{std::move(blocks.error()), {}}));
  return std::move(*blocks);
}

}  // namespace

EngineError ocr_detect_error(const EngineError& cause) { return EngineError{fmt::format("OCR detect: {}", cause.text()), {}}; }

OcrPhotoSize ocr_photo_size(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  if (long_side <= kReduceAbove) return {width, height};
  // For 4000 × 3000, s is 0.512 and the result 2048 × 1536. For 10000 × 1, the short side rounds
  // to 0 and is raised to 1.
  const float s = kReducedLongSide / static_cast<float>(long_side);
  const auto side = [s](uint32_t v) {
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::round(static_cast<float>(v) * s)));
  };
  return {side(width), side(height)};
}

std::expected<Rgb8Image, EngineError> open_photo_for_ocr(const std::string& path) {
  auto decoded = open_image(path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  Rgb8Image image = to_rgb8(std::move(*decoded));
  const OcrPhotoSize size = ocr_photo_size(image.width, image.height);
  if (size.width == image.width && size.height == image.height) return image;
  return resize_rgb8(image, size.width, size.height, ResampleFilter::Triangle);
}

std::expected<std::vector<std::string>, EngineError> ocr_detect_photo(const std::string& path, bool fast_ocr) {
  auto image = open_photo_for_ocr(path);
  if (!image) return std::unexpected(std::move(image.error()));
  std::expected<std::vector<OcrTextBlock>, EngineError> blocks;
  // An absent list and an empty one both lead to the fall-back, which also keeps the modulo below
  // from dividing by zero.
  if (auto pool = ocr_engine_guard(fast_ocr); pool && !pool->empty()) {
    const uint64_t counter = next_lane_counter(fast_ocr);
    // Round robin: with two engines, counter 5 picks index 1.
    const auto& engine = (*pool)[counter % pool->size()];
    blocks = ocr_run_image(*image, *engine);
    if (!blocks) return std::unexpected(ocr_detect_error(blocks.error()));
  } else {
    blocks = run_on_fallback(*image, fast_ocr);
    // run_on_fallback has already prefixed its run errors; wrapping here would double the prefix.
    if (!blocks) return std::unexpected(std::move(blocks.error()));
  }
  return filter_ocr_texts(std::move(*blocks), path);
}

}  // namespace engine
