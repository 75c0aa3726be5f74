// What the face restoration and super resolution services ask of the engine besides the model-file calls,
// behind an interface: the app goes through the bridge, tests record the calls and script answers and failures.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "app_export.h"
#include "bridge_client/engine_single_model_api.h"
#include "service/ai_model/model_check_result.h"
#include "service/ai_model/models.h"
#include "service/native/model_file_engine.h"

class APP_EXPORT SingleModelEngine : public ModelFileEngine {
 public:
  virtual QCoro::Task<QByteArray> restoreFacePreview(QString imagePath, bool onlyCenterFace, bool pasteByFaceShape,
                                                     float fidelity, std::optional<uint32_t> maxSide) = 0;
  virtual QCoro::Task<QString> restoreFaceImage(QString inputPath, QString outputPath, bool onlyCenterFace,
                                                bool pasteByFaceShape, float fidelity) = 0;
  virtual QCoro::Task<QString> releaseFaceRestoration() = 0;

  // Reads the job's progress to its end; its outcome is then held for takeSuperResolveImageResult. A stop ends
  // the reading at once and the job at its next step, with neither an outcome nor a file.
  virtual QCoro::Task<> superResolveImageWithProgress(QString inputPath, QString outputPath, uint32_t scale,
                                                      SuperResolutionProgress onProgress,
                                                      std::shared_ptr<EngineStreamStop> stop) = 0;
  // The held outcome as the engine wrote it, failure marker included.
  virtual QCoro::Task<QString> takeSuperResolveImageResult() = 0;
  virtual QCoro::Task<QString> releaseSuperResolution() = 0;
};

// The same calls on the process-wide bridge client and the app's model folders.
class APP_EXPORT SingleModelBridgeEngine final : public ModelFilesOnBridge<SingleModelEngine> {
 public:
  QCoro::Task<QByteArray> restoreFacePreview(QString imagePath, bool onlyCenterFace, bool pasteByFaceShape,
                                             float fidelity, std::optional<uint32_t> maxSide) override;
  QCoro::Task<QString> restoreFaceImage(QString inputPath, QString outputPath, bool onlyCenterFace,
                                        bool pasteByFaceShape, float fidelity) override;
  QCoro::Task<QString> releaseFaceRestoration() override;
  QCoro::Task<> superResolveImageWithProgress(QString inputPath, QString outputPath, uint32_t scale,
                                              SuperResolutionProgress onProgress,
                                              std::shared_ptr<EngineStreamStop> stop) override;
  QCoro::Task<QString> takeSuperResolveImageResult() override;
  QCoro::Task<QString> releaseSuperResolution() override;
};

// The process's bridge engine; it lives as long as the process.
APP_EXPORT SingleModelEngine& processSingleModelEngine();

// A relative model path and the engine id its load installs.
struct SingleModelFile {
  const char* modelId;
  const char* relativePath;
};

// The folders' missing files merged in folder order, then the outcome.
APP_EXPORT QCoro::Task<ModelCheckResult> checkModelFolders(ModelFileEngine& engine, QList<ModelFolderUrls> folders);
// Loads each model in order, each from its resolved path; the first failure ends the call.
APP_EXPORT QCoro::Task<> loadModelFiles(ModelFileEngine& engine, QList<SingleModelFile> files);
