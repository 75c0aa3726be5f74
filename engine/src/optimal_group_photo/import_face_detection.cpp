/*
 * Finds the faces of one import photo. The window plan, made from the photo's size and the
 * detector, picks one of two paths: one call over the whole photo, or a pass window by window.
 * Both drop the faces that are too small, hand the photo on by shared pointer and turn detector
 * errors into text. Progress on either path is a fraction of the detection's share, mapped onto
 * the range in the input.
 */
#include "optimal_group_photo/import_face_detection.h"

#include <algorithm>
#include <utility>

#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"
#include "optimal_group_photo/import_photo_sessions.h"

namespace engine {
namespace {

constexpr std::string_view kPreparingLabel = "正在准备分析";
constexpr std::string_view kFindingFacesLabel = "正在找出每张人脸";
constexpr std::string_view kFilteringFacesLabel = "正在筛选人脸";
// Applies to the whole-photo path only; the window path passes no threshold of its own.
constexpr float kImportDetectThreshold = 0.4f;
// The preparation's share of a whole-photo detection (the photo arrives in RGB, so it is reported at once);
// the detector has the rest.
constexpr double kPreparationShare = 0.19;

void post_faces_item(const ImportFacePipelineInput& input, std::string_view label, double fraction) {
  if (input.post) input.post(kFacesStage, label, fraction);
}

// Keeps the label moving over [start, start + span] of the detection's share until it is destroyed.
ProgressTicker detection_ticker(const ImportFacePipelineInput& input, std::string_view label, double start,
                                double span) {
  // The callback holds the input by reference, so the ticker must not outlive it. The label is a
  // view and is copied, which is enough because the labels are constants.
  return ProgressTicker([&input, label](double f) { report_detection_progress(input, label, f); }, start, span,
                        input.seams.tick_sleeper);
}

std::expected<std::vector<DetectedFace>, std::string> run_whole_photo_detector(const ImportFacePipelineInput& input,
                                                                               const SlotModel& detector,
                                                                               const Rgb8Image& photo) {
  // A detector set in the seams replaces the real one completely, so the session chosen by the
  // caller is then ignored.
  if (input.seams.whole_photo_detector) return input.seams.whole_photo_detector(photo);
  auto faces = detect_faces_tiled_rgb8(detector, photo, photo.width, photo.height, kImportDetectThreshold);
  if (!faces) return std::unexpected(faces.error().text());
  return std::move(*faces);
}

std::expected<ImportFaceDetection, std::string> detect_whole_photo(const ImportFacePipelineInput& input,
                                                                   const SlotModel& detector,
                                                                   ImportDetectionChoice choice,
                                                                   const DetectorSessionPool& sessions) {
  const FaceProgressRange& range = input.range;
  post_faces_item(input, kPreparingLabel, range.det_start);
  const std::shared_ptr<const Rgb8Image>& photo = input.photo;
  report_detection_progress(input, kPreparingLabel, kPreparationShare);

  // With det_start 0.1 and det_span 0.15 this posts 0.1 + 0.19 × 0.15 = 0.1285, the point from
  // which the ticker goes on.
  post_faces_item(input, kFindingFacesLabel, range.det_start + kPreparationShare * range.det_span);
  std::expected<std::vector<DetectedFace>, std::string> faces;
  {
    // The enclosing block ends the ticker as soon as the detector returns. Without it, the ticker
    // would still be running when the finished share is reported below, and its items could arrive
    // after the later label.
    const ProgressTicker ticker =
        detection_ticker(input, kFindingFacesLabel, kPreparationShare, 1.0 - kPreparationShare);
    // On the photo's first session when the batch has them, so that the workers' passes do not queue on one.
    faces = run_whole_photo_detector(input, sessions.empty() ? detector : *sessions.front(), *photo);
  }
  // Reported before the error check, so the detection's share is filled even when the detector
  // failed.
  report_detection_progress(input, kFindingFacesLabel, 1.0);
  if (!faces) return std::unexpected(std::move(faces.error()));

  drop_faces_below_min_side(*faces);
  post_faces_item(input, kFilteringFacesLabel, range.det_start + range.det_span);
  return ImportFaceDetection{photo, std::move(*faces), choice};
}

std::expected<ImportFaceDetection, std::string> detect_in_windows(const ImportFacePipelineInput& input,
                                                                  const SlotModel& detector,
                                                                  ImportDetectionChoice choice, const WindowGrid& grid,
                                                                  const DetectorSessionPool& sessions) {
  const FaceProgressRange& range = input.range;
  const std::shared_ptr<const Rgb8Image>& photo = input.photo;
  post_faces_item(input, kFindingFacesLabel, range.det_start);
  // The detector reports its own finished windows here, so this path needs no ticker.
  auto faces = detect_faces_large_photo(*photo, detector, [&](uint64_t done, uint64_t total) {
    // A total of 0 is divided as 1, and a count beyond the total is held at 1.0. With a range of
    // 0.08 + 0.12, 3 of 12 windows give 0.08 + 0.12 × 0.25 = 0.11.
    const double share = std::min(static_cast<double>(done) / static_cast<double>(std::max<uint64_t>(total, 1)), 1.0);
    post_faces_item(input, kFindingFacesLabel, range.det_start + range.det_span * share);
  }, grid, sessions);
  // On failure the sorting label is not posted, and the last progress item stays where the windows
  // stopped.
  if (!faces) return std::unexpected(faces.error().text());
  post_faces_item(input, kSortingDetectionsLabel, range.det_start + range.det_span);
  drop_faces_below_min_side(*faces);
  return ImportFaceDetection{photo, std::move(*faces), choice};
}

}  // namespace

void report_detection_progress(const ImportFacePipelineInput& input, std::string_view label, double fraction) {
  // Not a number counts as the start.
  const double share = fraction > 1.0 ? 1.0 : (fraction >= 0.0 ? fraction : 0.0);
  post_faces_item(input, label, input.range.det_start + input.range.det_span * share);
}

std::expected<ImportFaceDetection, std::string> detect_import_faces(const ImportFacePipelineInput& input,
                                                                    const SlotModel& detector) {
  const uint32_t width = input.photo->width;
  const uint32_t height = input.photo->height;
  // The plan is made once, and both the choice and the grid come from it, so the windows that run
  // are those the choice was based on.
  const DetectionWindowPlan plan =
      plan_and_log_detection_windows(width, height, detector, kMinFaceLongSide, kLargePhotoLogModule);
  const ImportDetectionChoice choice = import_detection_choice(plan, width, height);
  // The pool is a local that both paths take by reference, so it lives until the detection has
  // returned. When it is empty, the whole-photo path runs on the detector passed in.
  const DetectorSessionPool sessions = photo_detector_sessions(input.window_sessions, input.session_turn);
  return choice.tiled ? detect_in_windows(input, detector, choice, plan.grid, sessions)
                      : detect_whole_photo(input, detector, choice, sessions);
}

}  // namespace engine
