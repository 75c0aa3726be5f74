// Super resolution's client: which of its model files are still missing, the load of the model of a scale
// (issued again on every call), the enlargement of a photo with its progress, and the release of the model.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "service/ai_model/model_check_result.h"

class EngineStreamStop;
class SingleModelEngine;

// A fraction from 0 to 1 and the engine's message.
using SuperResolutionProgressCallback = std::function<void(double fraction, const QString& message)>;

// An engine progress value as a fraction: above 1 it is a percentage; clamped to 0..1, not a number reads as 1.
APP_EXPORT double superResolutionProgressFraction(double progress);

class APP_EXPORT SuperResolutionService {
 public:
  // The process's bridge engine.
  SuperResolutionService();
  // The engine outlives the calls of the service.
  explicit SuperResolutionService(SingleModelEngine& engine);

  // Both scales' files.
  QCoro::Task<ModelCheckResult> checkRealEsrGanModels();
  // The x2 model for a scale of exactly 2, else the x4 model; the engine keeps the one loaded last.
  QCoro::Task<> ensureModelLoaded(int scale);
  // Writes the enlarged photo; answers the engine's completion text, or none when `stop` was stopped meanwhile
  // (the engine then ends the photo at its next step and writes nothing). A failure the engine leaves as its
  // marked outcome throws EngineCallException with the text after the marker.
  QCoro::Task<std::optional<QString>> superResolveImage(QString inputPath, SuperResolutionProgressCallback onProgress,
                                                        QString outputPath, int scale,
                                                        std::shared_ptr<EngineStreamStop> stop = nullptr);
  QCoro::Task<QString> releaseEngine();

 private:
  SingleModelEngine* _engine;
};
