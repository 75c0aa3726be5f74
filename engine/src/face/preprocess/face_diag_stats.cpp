/*
 * Condenses the counters gathered for one photo into a summary log line, followed by the collected
 * samples. The statistics are only read. Duplicate pairs are counted at this point by comparing
 * every two kept boxes, so the work grows with the square of their number.
 */
#include "face/preprocess/face_diag_stats.h"

#include "face/detection/face_box_filters.h"
#include "face/preprocess/preprocess_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// The summary text spells out 0.45 itself and has to change together with this value.
constexpr float kDuplicateIou = 0.45f;

}  // namespace

std::string_view file_name_for_log(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  // The result is a view into `path` and must not outlive its text. A path ending in a separator
  // gives an empty name.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

DuplicatePairCounts count_duplicate_pairs(const std::vector<FaceBox>& boxes) {
  DuplicatePairCounts counts;
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      // Each pair is visited once, so 4 boxes make 6 pairs. This test and the nested one are
      // independent, and one pair can raise both counts.
      if (face_box_intersection(boxes[i], boxes[j]) > 0.0f && face_box_iou(boxes[i], boxes[j]) > kDuplicateIou) {
        ++counts.iou;
      }
      if (faces_match_nested(boxes[j], boxes[i])) ++counts.nested;
    }
  }
  return counts;
}

void log_face_diag_summary(const FaceDiagStats& stats, std::string_view path, uint32_t width, uint32_t height) {
  const DuplicatePairCounts pairs = count_duplicate_pairs(stats.kept_boxes);
  // Without a passed face the average would divide by zero and the extremes would still hold their
  // float-limit start values, so all three are logged as 0. A sum of 2.4 over 3 passes logs 0.800.
  const bool any_pass = stats.quality_pass > 0;
  const double q_avg = any_pass ? stats.quality_sum / stats.quality_pass : 0.0;
  const float q_min = any_pass ? stats.q_min : 0.0f;
  const float q_max = any_pass ? stats.q_max : 0.0f;
  log_info(kPreprocessLogModule,
           "{} SUMMARY path={} image={}x{} candidates={} kept={} align_fail={} quality_err={} quality_reject={} "
           "quality_pass={} q_avg={:.3f} q_min={:.3f} q_max={:.3f} roi_refine_ok={} roi_refine_fallback={} "
           "roi_multi_det={} embed_fail={} duplicate_pairs_iou>0.45={} duplicate_pairs_nested={}",
           kLargeFaceDiagTag, path, width, height, stats.candidates, stats.kept_boxes.size(), stats.align_fail,
           stats.quality_err, stats.quality_reject, stats.quality_pass, q_avg, q_min, q_max, stats.roi_refine_ok,
           stats.roi_refine_fallback, stats.roi_multi_det, stats.embed_fail, pairs.iou, pairs.nested);
  for (const auto& sample : stats.samples) log_debug(kPreprocessLogModule, "{} {}", kLargeFaceDiagTag, sample);
}

}  // namespace engine
