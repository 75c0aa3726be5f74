// Face restoration's client: which of its model files are still missing, the loads of its models (issued again
// on every call), the restored preview and the restored photo, and the release of the restoration model.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "service/ai_model/model_check_result.h"

class SingleModelEngine;

class APP_EXPORT FaceRestorationService {
 public:
  // The process's bridge engine.
  FaceRestorationService();
  // The engine outlives the calls of the service.
  explicit FaceRestorationService(SingleModelEngine& engine);

  // Codeformer and all of antelopev2, then face parsing when pasting by face shape.
  QCoro::Task<ModelCheckResult> checkFaceRestorationModels(bool pasteByFaceShape);
  // Face detection, 106-point landmarks and restoration, then face parsing when pasting by face shape.
  QCoro::Task<> ensureModelLoaded(bool pasteByFaceShape);
  // A preview buffer (u32 width, u32 height little-endian, then RGBA), its longer side at most maxSide when given.
  QCoro::Task<QByteArray> restoreFacePreview(QString imagePath, std::optional<uint32_t> maxSide, bool onlyCenterFace,
                                             bool pasteByFaceShape, double fidelity);
  // Writes the restored photo; answers the engine's completion text.
  QCoro::Task<QString> restoreFaceImage(QString inputPath, bool onlyCenterFace, QString outputPath,
                                        bool pasteByFaceShape, double fidelity);
  QCoro::Task<QString> releaseEngine();

 private:
  SingleModelEngine* _engine;
};
