#include "ogp_ai_repaint/ai_upload_size.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {
namespace {

constexpr uint32_t kExactScaleLimit = 64;
constexpr uint64_t kU32Max = 0xFFFFFFFFu;

uint32_t floor_to_step(uint32_t v) { return v / kAiSizeStep * kAiSizeStep; }
uint64_t ceil_to_step(uint64_t v) { return (v + kAiSizeStep - 1) / kAiSizeStep * kAiSizeStep; }

double aspect_of(double a, double b) { return std::max(a, b) / std::min(a, b); }

struct ExactCandidate {
  UploadSizePick pick;
  uint32_t distance;  // |E − v|
  uint32_t sum;       // E + v
};

bool better_exact(const ExactCandidate& a, const ExactCandidate& b) {
  if (a.pick.kind != b.pick.kind) return a.pick.kind < b.pick.kind;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.sum < b.sum;
}

std::optional<UploadSizePick> exact_upload_size(uint32_t w, uint32_t h) {
  std::optional<ExactCandidate> best;
  for (uint32_t v = 1; v <= kExactScaleLimit; ++v) {
    for (uint32_t e = 1; e <= kExactScaleLimit; ++e) {
      const uint64_t pw = std::min<uint64_t>(uint64_t{w} * e, kU32Max);
      const uint64_t ph = std::min<uint64_t>(uint64_t{h} * e, kU32Max);
      if (pw % v != 0 || ph % v != 0) continue;
      const auto sw = static_cast<uint32_t>(pw / v);
      const auto sh = static_cast<uint32_t>(ph / v);
      if (!is_strict_ai_size(sw, sh)) continue;
      const bool keeps_aspect = (w == 0 || h == 0) ? sw == sh : uint64_t{sw} * h == uint64_t{sh} * w;
      if (!keeps_aspect) continue;
      const UploadSizeKind kind = e == v ? UploadSizeKind::same : e > v ? UploadSizeKind::enlarge : UploadSizeKind::shrink;
      const ExactCandidate candidate{{sw, sh, kind}, e > v ? e - v : v - e, e + v};
      if (!best || better_exact(candidate, *best)) best = candidate;
    }
  }
  if (!best) return std::nullopt;
  return best->pick;
}

double fallback_scale(double w0, double h0) {
  double s = 1;
  if (std::max(w0, h0) > kAiMaxSide) s = std::min(kAiMaxSide / std::max(w0, h0), 1.0);
  const double area = w0 * h0;
  if (area * s * s > static_cast<double>(kAiMaxArea)) s = std::min(s, std::sqrt(kAiMaxArea / area));
  if (area * s * s < static_cast<double>(kAiMinArea)) s = std::max(s, std::sqrt(kAiMinArea / area));
  return s;
}

UploadSizePick searched_upload_size(uint32_t w, uint32_t h) {
  const double w0 = std::max<uint32_t>(w, kAiSizeStep);
  const double h0 = std::max<uint32_t>(h, kAiSizeStep);
  if (static_cast<double>(std::max(w, h)) / std::max<uint32_t>(std::min(w, h), 1) > kAiMaxAspect) return {};
  const double s = fallback_scale(w0, h0);
  std::optional<std::pair<UploadSizePick, double>> kept;
  for (int i = 0; i < 80; ++i) {
    const double f = (0.86 + 0.004 * i) * s;
    if (f <= 0) continue;
    const uint32_t w1 = floor_to_step(static_cast<uint32_t>(std::max(std::round(f * w0), double{kAiSizeStep})));
    const uint32_t h1 = floor_to_step(static_cast<uint32_t>(std::max(std::round(h0 * w1 / w0), double{kAiSizeStep})));
    const uint64_t area = uint64_t{w1} * h1;
    if (w1 > kAiMaxSide || h1 > kAiMaxSide || aspect_of(w1, h1) > kAiMaxAspect || area < kAiMinArea ||
        area > kAiMaxArea) {
      continue;
    }
    const double error = std::abs(static_cast<double>(w1) * h - static_cast<double>(h1) * w);
    const UploadSizeKind kind = (std::abs(w1 - w0) < 0.5 && std::abs(h1 - h0) < 0.5) ? UploadSizeKind::same
                                : uint64_t{w} * h < area                              ? UploadSizeKind::enlarge
                                                                                      : UploadSizeKind::shrink;
    if (!kept || error < kept->second) kept = std::pair{UploadSizePick{w1, h1, kind}, error};
    if (error == 0) break;
  }
  return kept ? kept->first : UploadSizePick{};
}

}  // namespace

bool is_strict_ai_size(uint32_t width, uint32_t height) {
  if (width % kAiSizeStep != 0 || height % kAiSizeStep != 0) return false;
  if (width < kAiSizeStep || height < kAiSizeStep || width > kAiMaxSide || height > kAiMaxSide) return false;
  const uint64_t area = uint64_t{width} * height;
  return aspect_of(width, height) <= kAiMaxAspect && area >= kAiMinArea && area <= kAiMaxArea;
}

UploadSizePick pick_upload_size(uint32_t width, uint32_t height) {
  if (auto exact = exact_upload_size(width, height)) return *exact;
  return searched_upload_size(width, height);
}

std::string selection_size_error(uint32_t width, uint32_t height) {
  const uint64_t a16 = std::max<uint64_t>(ceil_to_step(std::max<uint32_t>(width, 1)), kAiSizeStep);
  const uint64_t b16 = std::max<uint64_t>(ceil_to_step(std::max<uint32_t>(height, 1)), kAiSizeStep);
  const double ratio = aspect_of(static_cast<double>(a16), static_cast<double>(b16));
  if (ratio <= kAiMaxAspect) return "OGP_AI_SIZE:selection_too_small";
  return fmt::format("OGP_AI_SIZE:selection_aspect:{:.1f}", ratio);
}

}  // namespace engine
