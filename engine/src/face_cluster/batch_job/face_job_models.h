// The models a face batch job holds for its whole run, looked up once when it starts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "face_cluster/preprocess/face_preprocess.h"
#include "models/registry/model_records.h"

namespace engine {

struct FaceJobModels {
  std::shared_ptr<SlotModel> detector;
  std::shared_ptr<SlotModel> recognition;
  std::shared_ptr<SlotModel> quality;
  std::shared_ptr<SlotModel> saliency;  // null when not loaded
};

// Nothing when face_detection, face_recognition or face_quality is missing or loaded as another kind.
std::optional<FaceJobModels> look_up_face_job_models();

// The per-image settings of a job with its task id, its model handles and a decode memory gate sized by
// a fresh budget; the options keep their defaults for the job to resolve.
FacePreprocessSettings job_preprocess_settings(uint64_t task_id, const FaceJobModels& models);

// The settings with the options of either job's arguments resolved to their defaults.
template <class JobOptions>
FacePreprocessSettings resolve_preprocess_settings(const JobOptions& options, float face_detect_score_threshold,
                                                   uint64_t task_id, const FaceJobModels& models) {
  FacePreprocessSettings settings = job_preprocess_settings(task_id, models);
  settings.enable_saliency_detection = options.enable_saliency_detection.value_or(false);
  settings.saliency_threshold = options.saliency_threshold.value_or(0.5f);
  settings.face_quality_threshold = options.face_quality_threshold.value_or(0.3f);
  settings.face_detect_score_threshold = face_detect_score_threshold;
  settings.single_face_per_image = options.single_face_per_image;
  settings.use_whole_image_if_no_face = options.use_whole_image_if_no_face.value_or(false);
  return settings;
}

}  // namespace engine
