/*
 * Decides whether an aligned face goes on, by scoring it with the quality model and holding the
 * score against a threshold. The gate drops the alpha channel, runs the model, passes the score to
 * a verdict function without side effects and books the result in the caller's statistics. A face
 * that reaches the model raises exactly one of the pass, reject and error counters, and a rescued
 * face counts as a pass.
 */
#include "face/preprocess/quality_gate.h"

#include <cmath>

#include "face/preprocess/preprocess_log.h"
#include "face/quality/face_quality.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr float kRescueMinQuality = 0.1f;
constexpr float kRescueMinDetectorScore = 0.8f;

// Rescued faces come through here too, so the sum and the minimum can include scores below the
// threshold.
void count_pass(FaceDiagStats& stats, float quality) {
  ++stats.quality_pass;
  stats.quality_sum += static_cast<double>(quality);
  // NaN marks a range that holds no score yet: the first score replaces it and later ones narrow
  // or widen it through fmin and fmax.
  stats.q_min = std::isnan(stats.q_min) ? quality : std::fmin(stats.q_min, quality);
  stats.q_max = std::isnan(stats.q_max) ? quality : std::fmax(stats.q_max, quality);
}

}  // namespace

// With threshold 0.5 and rescue on, quality 0.3 and detector score 0.85 give rescued, while
// quality 0.3 with detector score 0.8 is rejected because both rescue limits are strict. A NaN
// quality fails every comparison and ends as reject.
QualityVerdict judge_face_quality(float quality, float threshold, float detector_score, bool rescue) {
  if (quality >= threshold) return QualityVerdict::pass;
  if (rescue && quality > kRescueMinQuality && detector_score > kRescueMinDetectorScore) return QualityVerdict::rescued;
  return QualityVerdict::reject;
}

bool quality_rescue_enabled(float detect_score_threshold) {
  // The limit sits slightly above 0.4, so a threshold of 0.4 still qualifies despite float
  // rounding.
  return detect_score_threshold <= kQualityRescueMaxDetectThreshold;
}

DecodedImage rgba32f_to_rgb32f(const DecodedImage& image) {
  // An inconsistent image is returned untouched, because the loop below relies on four samples
  // being present for each pixel.
  if (image.layout != PixelLayout::RGBA32F || !image.is_consistent()) return image;
  const size_t pixels = size_t{image.width} * image.height;
  const std::vector<float>& in = image.f32();
  std::vector<float> out(pixels * 3);
  for (size_t p = 0; p < pixels; ++p) {
    out[p * 3] = in[p * 4];
    out[p * 3 + 1] = in[p * 4 + 1];
    out[p * 3 + 2] = in[p * 4 + 2];
  }
  return DecodedImage{image.width, image.height, PixelLayout::RGB32F, std::move(out)};
}

bool quality_gate_faces(const DecodedImage& face, const SlotModel& quality_model, std::string_view path,
                        uint64_t face_index, bool rescue, float threshold, float detector_score,
                        FaceDiagStats& stats) {
  // Written as a negated comparison so that NaN also takes this exit; a plain threshold <= 0 would
  // let it through to the model.
  if (!(threshold > 0.0f)) return true;
  const auto quality = run_face_quality(quality_model, rgba32f_to_rgb32f(face));
  const std::string_view file = file_name_for_log(path);
  if (!quality) {
    ++stats.quality_err;
    log_warn(kPreprocessLogModule, "{} quality_err face#{} file={} err={}", kLargeFaceDiagTag, face_index, file,
             quality.error().text());
    return false;
  }
  const float q = *quality;
  switch (judge_face_quality(q, threshold, detector_score, rescue)) {
    case QualityVerdict::rescued:
      log_debug(kPreprocessLogModule, "{} quality_rescue face#{} file={} score={:.3f} thresh={} conf={:.3f}",
                kLargeFaceDiagTag, face_index, file, q, threshold, detector_score);
      [[fallthrough]];
    case QualityVerdict::pass:
      count_pass(stats, q);
      return true;
    case QualityVerdict::reject:
      break;
  }
  ++stats.quality_reject;
  log_debug(kPreprocessLogModule, "{} quality_reject face#{} file={} score={:.3f} thresh={} conf={:.3f}",
            kLargeFaceDiagTag, face_index, file, q, threshold, detector_score);
  return false;
}

}  // namespace engine
