#include "face_cluster/batch_job/face_job_models.h"

#include <utility>

#include "face/preprocess/preprocess_log.h"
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
  const MachineFigures figures = current_machine_figures();
  uint64_t budget = compute_preprocess_budget(figures).budget;
  // The pooled sessions run on the CPU; a GPU detector serves the second looks alone.
  if (!figures.gpu) {
    const uint32_t sessions = detector_pool_size(budget, wanted_detector_sessions());
    if (sessions > 0) {
      settings.second_look_detectors = std::make_shared<LazyDetectorSessionPool>(
          [sessions] { return open_detector_session_pool(sessions, kPreprocessLogModule); });
      budget -= sessions * kPooledDetectorSessionBytes;
    }
  }
  settings.memory_gate = std::make_shared<DecodeMemoryGate>(budget);
  return settings;
}

}  // namespace engine
