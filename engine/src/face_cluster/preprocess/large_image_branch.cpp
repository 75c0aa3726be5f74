#include "face_cluster/preprocess/large_image_branch.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "face/detection/detector_session_pool.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_context_square.h"
#include "face/detection/large_photo_windows.h"
#include "face/detection/ordered_pool_runs.h"
#include "face/detection/mirror_averaged_faces.h"
#include "face/alignment/square_crop.h"
#include "face/preprocess/face_diag_stats.h"
#include "face/preprocess/face_refine.h"
#include "face/preprocess/preprocess_log.h"
#include "face/preprocess/quality_gate.h"
#include "face/recognition/face_recognition.h"
#include "face_cluster/preprocess/candidate_filters.h"
#include "face_cluster/preprocess/stage_timer.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr float kClearlyLargerArea = 1.35f;
// Second looks running or waiting for this thread, for each pooled session.
constexpr size_t kHeldLooksPerSession = 2;

// Window by window, side by side on `pool` when it holds sessions; merged in scan order, rows outer. The first
// failing window ends the scan and drops what was merged.
std::expected<std::vector<DetectedFace>, EngineError> detect_in_windows(const Rgb8Image& image,
                                                                        const LargeImageContext& context,
                                                                        const DetectorSessionPool& pool) {
  uint64_t previous_target = 0;
  const auto window_done = [&](uint64_t window, uint64_t window_count) {
    const TilePosition tile{window, window_count};
    if (context.units.image_count() == 1) {
      context.units.post(tile, ProgressMessage{fmt::format("正在检测人脸位置… {}/{} 分块", window, window_count)});
    }
    const uint64_t target = window_units_target(window, window_count);
    if (target > previous_target) context.units.add(target - previous_target, tile);
    previous_target = std::max(previous_target, target);
  };
  return detect_in_photo_windows(*context.settings.face_detector, image, context.settings.face_detect_score_threshold,
                                 kPreprocessLogModule, window_done, context.grid, pool);
}

std::vector<DetectedFace> dedup_after_filters(std::vector<DetectedFace> faces) {
  const size_t before = faces.size();
  std::vector<DetectedFace> kept = dedup_nested_faces(std::move(faces));
  if (kept.size() < before) {
    log_info(kPreprocessLogModule, "{} nested_suppress_post_filter removed={} ({} -> {})", kLargeFaceDiagTag,
             before - kept.size(), before, kept.size());
  }
  return kept;
}

KeptFace kept_face_of(DetectedFace&& face) {
  return KeptFace{face.box, face.score, std::move(face.landmarks)};
}

// Keeps the face unless it duplicates one kept before, in which case the keep rule picks one of the two.
void keep_unless_duplicate(PreparedFace&& prepared, size_t face_index, const std::string& path, FaceDiagStats& stats,
                           std::vector<PreparedFace>& faces, size_t first_of_photo) {
  const FaceBox& box = prepared.face.box;
  const auto match = std::ranges::find_if(stats.kept_boxes, [&](const FaceBox& k) { return faces_match_nested(box, k); });
  if (match == stats.kept_boxes.end()) {
    stats.kept_boxes.push_back(box);
    faces.push_back(std::move(prepared));
    return;
  }
  const size_t j = static_cast<size_t>(match - stats.kept_boxes.begin());
  PreparedFace& kept = faces[first_of_photo + j];
  const float score = prepared.face.confidence;
  if (decide_kept_duplicate(box, score, *match, kept.face.confidence) == KeptDuplicateDecision::replace) {
    log_info(kPreprocessLogModule, "{} kept_dedup replace face#{} file={} conf={:.3f}", kLargeFaceDiagTag, face_index,
             file_name_for_log(path), score);
    *match = box;
    kept = std::move(prepared);
  } else {
    log_info(kPreprocessLogModule, "{} kept_dedup skip face#{} file={} conf={:.3f}", kLargeFaceDiagTag, face_index,
             file_name_for_log(path), score);
  }
}

void count_align_failure(FaceDiagStats& stats, size_t index, const std::string& path, const EngineError& error) {
  ++stats.align_fail;
  log_warn(kPreprocessLogModule, "{} align_fail face#{} file={} err={}", kLargeFaceDiagTag, index,
           file_name_for_log(path), error.text());
}

// What the detector finds for one candidate in its context square, and in the mirrored square: the whole of a
// face's second look that runs a model, which needs nothing from the other faces.
struct SecondLook {
  std::expected<FaceRoiCrop, EngineError> square;
  std::vector<DetectedFace> in_square;
  std::vector<DetectedFace> in_mirror;
};

SecondLook look_again(const Rgb8Image& image, const DetectedFace& face, const SlotModel& detector, float threshold) {
  SecondLook look{crop_face_context_square(image, face), {}, {}};
  if (!look.square) return look;
  // One detector input of the square serves the refinement and, reversed, the mirror's pass.
  const auto input = letterbox_as_rgba_f32(look.square->image);
  if (!input) {
    look.square = std::unexpected(input.error());
    return look;
  }
  look.in_square = roi_candidates(detector, *input, threshold);
  look.in_mirror = roi_candidates(detector, mirrored_letterboxed_input(*input), threshold);
  return look;
}

// The refined face averaged with what the detector found in the mirrored context square, so that a mirrored
// copy of the photo gives the face the same points, mirrored.
void average_with_mirror_square(const FaceRoiCrop& square, const std::vector<DetectedFace>& mirror,
                                DetectedFace& face) {
  const SquareRegion region{square.left, square.top, square.side};
  std::vector<DetectedFace> in_square{face_into_roi_1024(face, region)};
  face = face_from_roi_1024(average_with_mirror_faces(std::move(in_square), mirror, kRoiSide).front(), square);
}

// Refinement from the second look, crop, quality and tensor of one candidate; nothing when it is dropped.
std::optional<PreparedFace> prepare_one_face(DetectedFace face, const SecondLook& look, size_t index,
                                             const LargeImageContext& context, FaceDiagStats& stats) {
  const FacePreprocessSettings& settings = context.settings;
  if (!look.square) {
    count_align_failure(stats, index, context.path, look.square.error());
    return std::nullopt;
  }
  const FaceRoiCrop& square = *look.square;
  refine_face_roi_from(square, look.in_square, face, stats, index, context.path);
  average_with_mirror_square(square, look.in_mirror, face);
  const auto crop = crop_detected_face(square, face);
  if (!crop) {
    count_align_failure(stats, index, context.path, crop.error());
    return std::nullopt;
  }
  if (!quality_gate_faces(*crop, *settings.face_quality, context.path, index,
                          quality_rescue_enabled(settings.face_detect_score_threshold), settings.face_quality_threshold,
                          face.score, stats)) {
    return std::nullopt;
  }
  return PreparedFace{kept_face_of(std::move(face)), recognition_input_tensor(*crop)};
}

// The job's pool for the windows and the second looks, opened now if it was not; empty when the job has none.
DetectorSessionPool large_photo_pool(const FacePreprocessSettings& settings) {
  return settings.second_look_detectors ? settings.second_look_detectors->sessions() : DetectorSessionPool{};
}

}  // namespace

KeptDuplicateDecision decide_kept_duplicate(const FaceBox& new_box, float new_score, const FaceBox& kept_box,
                                            float kept_score) {
  const float area_new = face_box_area(new_box);
  const float area_kept = face_box_area(kept_box);
  const float larger = std::max(area_new, area_kept);
  const float smaller = std::max(std::min(area_new, area_kept), 1.0f);
  const bool new_wins = larger >= kClearlyLargerArea * smaller ? area_new >= area_kept : new_score >= kept_score;
  return new_wins ? KeptDuplicateDecision::replace : KeptDuplicateDecision::skip;
}

std::optional<EngineError> prepare_large_image_faces(const Rgb8Image& image, const LargeImageContext& context,
                                                     std::vector<PreparedFace>& faces) {
  if (context.timing != nullptr) context.timing->add_count(PipelineCount::images_sliding_window);
  const DetectorSessionPool pool = large_photo_pool(context.settings);
  std::vector<DetectedFace> candidates;
  {
    OptionalStageTimer detection_time(context.timing, PipelineStage::face_detection);
    auto merged = detect_in_windows(image, context, pool);
    if (!merged) return std::move(merged.error());
    candidates = merge_window_faces(std::move(*merged), image.width, image.height, kPreprocessLogModule);
  }
  const FacePreprocessSettings& settings = context.settings;
  const CandidateFilterSettings filters{settings.enable_saliency_detection, settings.saliency_threshold,
                                        settings.single_face_per_image, settings.use_whole_image_if_no_face};
  candidates = filter_candidate_faces(std::move(candidates), image.width, image.height, context.saliency, filters,
                                      context.path, FaceBranch::large_image);
  candidates = dedup_after_filters(std::move(candidates));

  FaceDiagStats stats(static_cast<uint32_t>(candidates.size()));
  const size_t first_of_photo = faces.size();
  // The second looks run on the pool while this thread refines, crops and gates the faces whose looks are done,
  // in candidate order. A finished look holds only its context square, so two a session are held at most.
  std::vector<std::optional<SecondLook>> looks(candidates.size());
  const size_t held_looks = kHeldLooksPerSession * pool.size();
  {
    OptionalStageTimer face_time(context.timing, PipelineStage::crop_and_quality);
    run_on_pool_in_order(
        pool, *settings.face_detector, candidates.size(), held_looks,
        [&](size_t i, const SlotModel& detector) {
          looks[i] = look_again(image, candidates[i], detector, settings.face_detect_score_threshold);
        },
        [&](size_t i) {
          const SecondLook look = std::move(*looks[i]);
          looks[i].reset();
          if (auto prepared = prepare_one_face(std::move(candidates[i]), look, i, context, stats)) {
            keep_unless_duplicate(std::move(*prepared), i, context.path, stats, faces, first_of_photo);
          }
          context.units.post(std::nullopt, ProgressMessage{fmt::format("{} {}/{}", context.stage_text, i + 1,
                                                                       candidates.size()),
                                                           i + 1, candidates.size()});
        });
  }
  log_face_diag_summary(stats, context.path, image.width, image.height);
  return std::nullopt;
}

}  // namespace engine
