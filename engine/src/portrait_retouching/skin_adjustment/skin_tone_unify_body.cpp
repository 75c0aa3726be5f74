/*
 * Measures how far body skin lies from the skin of the faces and then shifts the body's pixels
 * towards it. unify_face_masks yields the masks that skin_unify_params samples; that function
 * condenses faces and body into one parameter set, and apply_body_skin_tone applies the set in two
 * passes over the image. Without a usable face the body serves as its own reference. The masks are
 * indexed by the image's pixel index, so they must match its size.
 */
#include "portrait_retouching/skin_adjustment/skin_tone_unify_body.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/shared/face_class_mask.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"
#include "portrait_retouching/skin_adjustment/skin_pixel_map.h"

namespace engine {
namespace {

constexpr uint32_t kUnifyFaceSkinClass = 1;
constexpr uint32_t kUnifyNoseClass = 10;
constexpr float kUnifyGamma = 1.4f;

struct FaceReference {
  float luma = 0.0f;
  float hue = 0.0f;
};

// Count-weighted mean of the medians and circular mean of the hues.
std::optional<FaceReference> combined_face_reference(std::span<const SkinLumaStats> samples) {
  if (samples.empty()) return std::nullopt;
  // A single face keeps its exact values, without a round trip through sine and cosine.
  if (samples.size() == 1) return FaceReference{samples[0].median, samples[0].mean_hue};
  double weighted = 0.0;
  double total = 0.0;
  double sines = 0.0;
  double cosines = 0.0;
  for (const SkinLumaStats& s : samples) {
    const auto count = static_cast<double>(s.count);
    // Larger faces count for more: medians 160 and 120 with 300 and 100 pixels give (48000 +
    // 12000) / 400 = 150.
    weighted += count * s.median;
    total += count;
    // Hues are summed as vectors because they wrap at 360: equal counts at 350 and 10 degrees give
    // 0, where a plain mean would give 180.
    const double angle = s.mean_hue * 0.017453292;
    sines += count * std::sin(angle);
    cosines += count * std::cos(angle);
  }
  double hue = std::atan2(sines, cosines) * 57.29577951308232;
  // atan2 answers within -180..180, so a hue of -30 becomes 330.
  if (hue < 0.0) hue += 360.0;
  return FaceReference{static_cast<float>(weighted / total), static_cast<float>(hue)};
}

// M / I + 0.4 within 0.4..1.2, boosted for dark body medians.
float unify_strength_factor(const SkinLumaHistogram& body, float reference, uint32_t body_median) {
  // The bins strictly below the truncated reference count as darker: a reference of 130.7 takes
  // bins 0 to 129. The limits keep the cast from a negative value and the loop inside the 256
  // bins.
  const auto below = std::min<std::size_t>(static_cast<std::size_t>(std::max(reference, 0.0f)), body.bins.size());
  uint64_t darker = 0;
  for (std::size_t bin = 0; bin < below; ++bin) darker += body.bins[bin];
  // With 70% of the body darker the factor is 1.1; with 90% it is 1.3 and capped at 1.2. The dark
  // boost comes after the cap, so a body median of 70 can reach 1.2 × 1.4 = 1.68. The count must
  // not be 0, which skin_unify_params ensures.
  float f = static_cast<float>(darker) / static_cast<float>(body.count) + 0.4f;
  f = std::min(std::max(f, 0.4f), 1.2f);
  if (body_median < 80) return f * 1.4f;
  if (body_median < 100) return f * 1.2f;
  return f;
}

}  // namespace

std::vector<FloatGrid> unify_face_masks(std::span<const RetouchFace> faces, std::span<const DisplacementField> face_fields,
                                        std::span<const DisplacementField> hair_fields, uint32_t width, uint32_t height) {
  std::vector<FloatGrid> masks;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    std::optional<FloatGrid> mask = face_class_mask(faces[k], kUnifyFaceSkinClass, width, height);
    // A skipped face leaves no entry, so the result can be shorter than faces. The fields are
    // still looked up by k, the index of the face and not of the mask.
    if (!mask) continue;
    if (const std::optional<FloatGrid> nose = face_class_mask(faces[k], kUnifyNoseClass, width, height)) {
      for (std::size_t i = 0; i < mask->values.size(); ++i)
        mask->values[i] = std::max(mask->values[i], nose->values[i]);
    }
    // The hair field acts on the mask already moved by the face field, so the order of the two
    // matters. A field list may be shorter than faces; the remaining masks then stay where they
    // are.
    if (k < face_fields.size()) *mask = remap_map_through_field(std::move(*mask), face_fields[k]);
    if (k < hair_fields.size()) *mask = remap_map_through_field(std::move(*mask), hair_fields[k]);
    masks.push_back(std::move(*mask));
  }
  return masks;
}

std::optional<SkinUnifyParams> skin_unify_params(const WorkingRgb& image, std::span<const FloatGrid> face_masks,
                                                 const FloatGrid& body_mask, float degree) {
  if (degree < 0.00001f) return std::nullopt;
  std::vector<SkinLumaStats> samples;
  for (const FloatGrid& mask : face_masks) {
    // Faces with too few skin pixels give no sample and drop out of the reference.
    if (std::optional<SkinLumaStats> sample = skin_luma_stats(image, mask)) samples.push_back(*sample);
  }
  const std::optional<FaceReference> face = combined_face_reference(samples);
  const std::optional<SkinLumaHistogram> body = skin_luma_histogram(image, body_mask);
  if (!body || body->count == 0) return std::nullopt;
  const uint32_t body_median = skin_luma_median(*body);
  // When the body is its own reference, fewer than half of its pixels lie below the median, so the
  // strength factor stays at or below 0.9 before the dark boost.
  const float reference = face ? face->luma : static_cast<float>(body_median);
  const float factor = unify_strength_factor(*body, reference, body_median);
  // The body's hue is measured only when no face gave one, from its pixels at least as bright as
  // its median.
  const float hue = face ? face->hue
                         : skin_mean_hue(image, body_mask, image.width, image.height, static_cast<float>(body_median))
                               .value_or(0.0f);
  // The reference fills two fields: the target of the luma lift and the brightness floor of the
  // hue pull. Only the lift's strength carries the factor; the hue pull gets the plain degree.
  return SkinUnifyParams{reference, factor * degree, kUnifyGamma, hue, reference, degree,
                         static_cast<uint8_t>(face ? 1 : 0)};
}

WorkingRgb apply_body_skin_tone(const WorkingRgb& image, const FloatGrid& body_mask, const SkinUnifyParams& params) {
  const ToneLevelTarget target{params.reference_luma, params.strength, params.gamma, params.face_reference != 0};
  // The luma byte comes from the pixel before the lift. The hue pull below reads the lifted image,
  // so swapping the passes would change which pixels clear its brightness floor.
  const WorkingRgb lifted = map_working_pixels(image, [&](Rgb3f pixel, std::size_t i) {
    return tone_level_kernel(pixel, body_mask.values[i], skin_luma_byte(pixel), target);
  });
  return map_working_pixels(lifted, [&](Rgb3f pixel, std::size_t i) {
    return hue_pull_kernel(pixel, body_mask.values[i], params.median_luma, params.reference_hue, params.degree);
  });
}

}  // namespace engine
