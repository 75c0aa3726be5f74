// The closed-eye check's client: which of its model files are still missing, the load of the eye-state model
// that the whole process shares (one load in flight however many instances ask; a failure lets the next
// call try again), and the eye-state judgement of a photo.
#pragma once

#include <QString>
#include <bridge/records/eye.h>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "service/ai_model/model_check_result.h"

class EyeDetectionEngine;
class SharedCompletion;

// Whether the eye-state model is loaded, and the load in flight; one per process.
struct EyeDetectionLoadState {
  bool loaded = false;
  std::shared_ptr<SharedCompletion> pending;
};

class APP_EXPORT EyeDetectionService {
 public:
  static constexpr const char* kModelId = "eye_classifier";
  static constexpr const char* kModelFile = "eye_detection/eye_state_detection.qdq.U8S8.onnx";
  static constexpr const char* kModelFolderKey = "eye_detection";

  // The process's bridge engine and load state.
  EyeDetectionService();
  // Both outlive the calls of the service.
  EyeDetectionService(EyeDetectionEngine& engine, std::shared_ptr<EyeDetectionLoadState> state);

  QCoro::Task<ModelCheckResult> checkEyeDetectionModels();
  QCoro::Task<> ensureModelLoaded();
  // The engine's answer unchanged.
  QCoro::Task<bridge::EyeStateResult> detectEyeState(QString imagePath, double threshold);

 private:
  QCoro::Task<> loadModelInternal();

  EyeDetectionEngine* _engine;
  std::shared_ptr<EyeDetectionLoadState> _state;
};
