// Every face of one opened photo of a group-photo import, found and analysed: detection (window by window
// on very large elongated photos), the 48-pixel size filter, then the four per-face stages on their own
// threads (refinement on one thread per pooled detector session), joined by bounded channels with at most 12 faces in flight per leg, and the photo's result in
// face order. Progress goes out as the photo's "faces" items.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/records/eye.h"
#include "bridge/records/face.h"
#include "face/detection/detected_face.h"
#include "face/detection/detector_session_pool.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "optimal_group_photo/import_face_model_lanes.h"
#include "optimal_group_photo/face_progress.h"
#include "optimal_group_photo/progress_ticker.h"

namespace engine {

inline constexpr std::string_view kImportCancelledText = "任务已取消";

// The four stage threads of a photo, in their join order.
enum class ImportStage : uint8_t { crop, refine, prep, enrich };

// Points of a run that tests observe or hold.
enum class ImportPipelineEvent : uint8_t {
  stage_started,   // value: the ImportStage; a probe that throws here makes that stage fail
  stage_ended,     // value: the ImportStage, however the stage ended
  crop_scheduled,  // value: the face index whose crop job was handed to the pool
  crop_slot_wait,  // value: crop jobs scheduled so far; the crop stage found no free slot
};
using ImportPipelineProbe = std::function<void(ImportPipelineEvent event, uint64_t value)>;

// The whole-photo detector's answer for the photo; tests replace it to hand in boxes of their own.
using ImportFaceDetector =
    std::function<std::expected<std::vector<DetectedFace>, std::string>(const Rgb8Image& photo)>;

// What tests replace; the defaults are the real ones.
struct ImportPipelineSeams {
  TickSleeper tick_sleeper = sleep_until_tick_or_stop;
  ImportPipelineProbe probe;
  ImportFaceDetector whole_photo_detector;  // empty: the loaded face detector
};

struct ImportFacePipelineInput {
  // As opened, in 8-bit RGB, shared read-only with the detection and the stages.
  std::shared_ptr<const Rgb8Image> photo;
  std::string path;                 // the photo's display path: copied into the output and logs
  FaceProgressTicker::Poster post;  // one progress item of this photo
  FaceProgressRange range;
  float quality_threshold = 0.4f;
  float eye_threshold = 0.9f;
  bool check_eyes = false;
  uint64_t task_id = 0;
  ImportPipelineSeams seams;
  std::shared_ptr<SlotModel> detector;  // the face detector session for the photo's runs; none: the loaded one
  // The batch's single-thread detector sessions, on which the photo's whole-photo pass, its windows and the
  // refinement of its faces run; opened by the first photo that needs them. Null or empty: those runs go to
  // `detector`.
  std::shared_ptr<LazyDetectorSessionPool> window_sessions;
  size_t session_turn = 0;  // the session of `window_sessions` the photo's runs start at (import_photo_sessions.h)
  // The batch's lanes for the eye check, opened by the first photo with at least kFacesForModelLanes faces to
  // check. Null or empty: every face goes through the loaded models.
  std::shared_ptr<LazyFaceModelLanes> face_lanes;
};

struct ImportFacePipelineOutput {
  std::vector<DetectedFace> faces;           // the finished faces, in face-index order
  std::vector<std::vector<float>> features;  // one embedding per face
  bridge::OgpEyeBatchOutput eye_output;
  bridge::OgpImportDetectDiag detect_diag;
  uint64_t det_faces = 0;  // faces after the size filter
  // Milliseconds: detection, the crop stage's wall time, and the per-stage sums over the faces.
  double detect = 0;
  double crop_wall = 0;
  double refine = 0;
  double prep_sum = 0;
  double embed = 0;
  double lm106 = 0;
  double eye = 0;
};

// The photo's faces, or an error text; "任务已取消" exactly when the task was cancelled (then only after
// every stage thread has ended, and never with faces).
std::expected<ImportFacePipelineOutput, std::string> run_import_face_pipeline(const ImportFacePipelineInput& input);

}  // namespace engine
