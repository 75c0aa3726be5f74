// The four per-face stages of the import of one photo: the crop job, refinement, the alignment job and
// enrichment (embedding, 106 points, pose, eyes). Every face handed to them ends in exactly one outcome;
// a failure skips the face, never the photo. The wiring of threads, pools and channels is the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "face/detection/detector_session_pool.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "optimal_group_photo/face_progress.h"
#include "optimal_group_photo/import_face_model_lanes.h"
#include "optimal_group_photo/import_face_records.h"
#include "optimal_group_photo/import_jobs_in_flight.h"
#include "runtime/bounded_channel.h"

namespace engine {

inline constexpr std::string_view kEyeModelsMissingNotice = "闭眼检测模型未加载";

// Milliseconds that several threads add to.
class MillisecondSum {
 public:
  void add(double ms);
  double total() const;

 private:
  mutable std::mutex mutex_;
  double total_ = 0;
};

struct ImportStageTimes {
  MillisecondSum refine;
  MillisecondSum prep_sum;
  MillisecondSum embed;
  MillisecondSum lm106;
  MillisecondSum eye;
};

// A text for the photo's eye output, kept from the first face that sets it.
class EyeNotice {
 public:
  void set_if_empty(std::string_view text);
  std::optional<std::string> text() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
};

// The photo's detector session and the optional models of enrichment, looked up once per photo; each may be
// absent.
struct ImportFaceModels {
  std::shared_ptr<SquareInputModel> landmark_106;
  std::shared_ptr<SlotModel> face_mesh;
  std::shared_ptr<SlotModel> eye_classifier;
  std::shared_ptr<SlotModel> detector;  // the photo's face detector session, for refinement; none: no refinement
  // Single-thread sessions of the same detector on which the faces refine side by side, one thread each;
  // fewer than two: every face refines on `detector`.
  DetectorSessionPool refine_sessions;
  // The batch's lanes for the eye check, asked for only by a photo with at least kFacesForModelLanes faces;
  // none, or fewer than two lanes: every face goes through `face_mesh` and `eye_classifier`.
  std::shared_ptr<LazyFaceModelLanes> eye_lanes;
};

struct ImportFaceSettings {
  uint64_t task_id = 0;
  std::string path;
  float quality_threshold = 0.4f;
  float eye_threshold = 0.9f;
  bool check_eyes = false;
};

// What the stages of one photo share.
struct ImportFaceStages {
  ImportFaceStages(ImportFaceSettings settings, std::shared_ptr<const Rgb8Image> photo, ImportFaceModels models,
                   FaceProgressTicker::Poster poster, FaceProgressRange range, uint64_t face_count)
      : settings(std::move(settings)),
        photo(std::move(photo)),
        models(std::move(models)),
        face_count(face_count),
        progress(std::move(poster), range, face_count) {}

  bool eye_models_ready() const { return settings.check_eyes && models.face_mesh && models.eye_classifier; }

  const ImportFaceSettings settings;
  const std::shared_ptr<const Rgb8Image> photo;
  const ImportFaceModels models;
  const uint64_t face_count;  // the faces handed to the stages
  FaceProgressTicker progress;
  ImportStageTimes times;
  EyeNotice eye_notice;
  ImportJobsInFlight jobs;
};

// The face's tick, then its skip outcome (dropped when the collector is gone).
void report_face_skipped(ImportFaceStages& stages, uint64_t face_index, const ChannelSender<FaceOutcome>& outcomes);

// The face's context crop, or its skip when the task is cancelled or the crop fails.
void crop_tile_job(const ImportFaceStages& stages, const DetectedFace& face, uint64_t face_index,
                   const ChannelSender<FaceTile>& tiles);

// Until the tiles run out: each face detected again in its crop with the photo's face detector session, or side
// by side on the refinement sessions, each face on one of them (the refined faces leave as each is done; their
// outcomes are put in face order by the collector). A fault of one thread comes back once the others have run
// out of tiles.
void refine_stage(ImportFaceStages& stages, ChannelReceiver<FaceTile> tiles, ChannelSender<RefinedFace> refined,
                  ChannelSender<FaceOutcome> outcomes, ChannelSender<SlotToken> crop_slots);

// The face's 112 × 112 alignment and recognition input, or its skip.
void align_face_job(ImportFaceStages& stages, RefinedFace face, const ChannelSender<PreparedImportFace>& prepared);

// Until the prepared faces run out: quality gate, embedding, 106 points and pose, eyes; one outcome each. A photo
// with many faces to check goes through the eye-check lanes, one thread a lane, its faces leaving as each is
// done (the collector puts their outcomes in face order); a fault of one thread comes back once the others
// have run out of faces.
void enrich_stage(ImportFaceStages& stages, ChannelReceiver<PreparedImportFace> prepared,
                  ChannelSender<FaceOutcome> outcomes, ChannelSender<SlotToken> prep_slots);

}  // namespace engine
