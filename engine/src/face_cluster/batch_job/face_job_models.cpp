#include "face_cluster/batch_job/face_job_models.h"

#include <utility>

#include "models/preprocess_budget/decode_memory_gate.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "models/registry/loaded_models.h"

namespace engine {

std::optional<FaceJobModels> look_up_face_job_models() {
  FaceJobModels models{
      .detector = get_loaded_model_as<ModelKind::face_detection>("face_detection"),
      .recognition = get_loaded_model_as<ModelKind::face_recognition>("face_recognition"),
      .quality = get_loaded_model_as<ModelKind::face_quality>("face_quality"),
      .saliency = get_loaded_model_as<ModelKind::saliency>("saliency"),
  };
  if (!models.detector || !models.recognition || !models.quality) return std::nullopt;
  return models;
}

FacePreprocessSettings job_preprocess_settings(uint64_t task_id, const FaceJobModels& models) {
  FacePreprocessSettings settings;
  settings.task_id = task_id;
  settings.face_detector = models.detector;
  settings.face_quality = models.quality;
  settings.saliency = models.saliency;
  settings.memory_gate = std::make_shared<DecodeMemoryGate>(compute_preprocess_budget().budget);
  return settings;
}

}  // namespace engine
