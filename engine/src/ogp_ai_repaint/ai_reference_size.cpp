#include "ogp_ai_repaint/ai_reference_size.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "image/image_crop.h"
#include "image/resample.h"
#include "ogp_ai_repaint/ai_upload_size.h"

namespace engine {
namespace {

constexpr double kReferenceKeepFactor = 0.999;

Rgb8Image lanczos_to(const Rgb8Image& image, uint32_t width, uint32_t height) {
  if (width == image.width && height == image.height) return image;
  return resize_rgb8(image, width, height, ResampleFilter::Lanczos3);
}

Rgb8Image centred_crop(const Rgb8Image& image, uint32_t width, uint32_t height) {
  if (width == image.width && height == image.height) return image;
  return crop_rgb8(image, (image.width - width) / 2, (image.height - height) / 2, width, height);
}

// The long side cut, centred, to at most `factor` times the short side.
Rgb8Image cut_to_aspect(const Rgb8Image& image, uint32_t step) {
  const uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0 || static_cast<double>(std::max(w, h)) / std::min(w, h) <= kAiMaxAspect) return image;
  const uint64_t longest = std::max<uint64_t>(uint64_t{3} * std::min(w, h) / step * step, 1);
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(longest, std::max(w, h)));
  return w > h ? centred_crop(image, n, h) : centred_crop(image, w, n);
}

uint32_t side_on_step(uint32_t side) {
  if (side < kAiSizeStep) return side;
  return std::min(side, std::max(side / kAiSizeStep * kAiSizeStep, kAiSizeStep));
}

Rgb8Image limit_and_step(const Rgb8Image& image) {
  const Rgb8Image limited = limit_reference_size(image);
  return centred_crop(limited, side_on_step(limited.width), side_on_step(limited.height));
}

Rgb8Image fit_long_side(const Rgb8Image& image, uint32_t max_long_side) {
  const double limit = std::min(std::max(max_long_side, kAiSizeStep), kAiMaxSide);
  const uint32_t w = image.width, h = image.height;
  const uint32_t longest = std::max(w, h);
  if (w >= kAiSizeStep && h >= kAiSizeStep && longest <= limit) return image;
  const double s = longest > limit ? limit / std::max<uint32_t>(longest, 1) : 1.0;
  const auto side = [&](uint32_t v) {
    return static_cast<uint32_t>(std::min(std::max(std::round(v * s), double{kAiSizeStep}), limit));
  };
  return lanczos_to(image, side(w), side(h));
}

}  // namespace

Rgb8Image limit_reference_size(const Rgb8Image& image) {
  const uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0) return image;
  double s = 1;
  if (std::max(w, h) > kAiMaxSide) s = std::min(static_cast<double>(kAiMaxSide) / std::max(w, h), 1.0);
  const double area = static_cast<double>(w) * h;
  if (area > static_cast<double>(kAiMaxArea)) s = std::min(s, std::sqrt(kAiMaxArea / area));
  if (s >= kReferenceKeepFactor) return image;
  return lanczos_to(image, std::max(static_cast<uint32_t>(std::floor(w * s)), kAiSizeStep),
                    std::max(static_cast<uint32_t>(std::floor(h * s)), kAiSizeStep));
}

std::expected<Rgb8Image, EngineError> fit_reference_size(const Rgb8Image& image, bool strict_sizes,
                                                         uint32_t max_long_side) {
  if (!strict_sizes) return fit_long_side(image, max_long_side);
  Rgb8Image fitted = limit_and_step(cut_to_aspect(image, 1));
  if (uint64_t{fitted.width} * fitted.height > kAiMaxArea) fitted = limit_and_step(fitted);
  // Rounding to multiples of 16 can leave a 3:1 cut just wider than 3:1.
  fitted = cut_to_aspect(fitted, kAiSizeStep);
  if (uint64_t{fitted.width} * fitted.height < kAiMinArea) {
    const UploadSizePick pick = pick_upload_size(fitted.width, fitted.height);
    if (pick.kind == UploadSizeKind::none) return std::unexpected(EngineError{"OGP_AI_SIZE:reference_too_small", {}});
    fitted = lanczos_to(fitted, pick.width, pick.height);
  }
  if (!is_strict_ai_size(fitted.width, fitted.height)) {
    return std::unexpected(
        EngineError{fmt::format("OGP_AI_SIZE:reference_invalid:{}x{}", fitted.width, fitted.height), {}});
  }
  return fitted;
}

}  // namespace engine
