// The engine calls that model management makes, behind an interface: the app uses the bridge, tests
// script answers and failures (a GPU-flavoured load failure, which the real engine on this platform never
// reports because it falls back to the CPU inside its own load).
#pragma once

#include <QString>
#include <QStringList>
#include <bridge/records/system.h>
#include <qcoro/qcorotask.h>

#include <vector>

#include "app_export.h"
#include "bridge_client/engine_system_api.h"
#include "service/ai_model/model_bundle_client.h"

// The bundle calls come from ModelBundleClient, so the same client serves the model-file checks.
class APP_EXPORT ModelEngineClient : public ModelBundleClient {
 public:
  virtual QCoro::Task<QStringList> getBasicModelIds() = 0;
  virtual QCoro::Task<QStringList> getDeferredModelIds() = 0;
  virtual QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) = 0;
  virtual QCoro::Task<> loadOcr(OcrModelFiles files) = 0;
  virtual QCoro::Task<> releaseDeferredModel(QString modelId) = 0;
  virtual QCoro::Task<> clearBasicModels() = 0;
  virtual QCoro::Task<> configureOnnxAcceleration(bool enabled) = 0;
  virtual QCoro::Task<bool> onnxGpuAccelerationActive() = 0;
  // Whether the engine's start found a GPU adapter to compute on.
  virtual QCoro::Task<bool> isGpuComputeAvailable() = 0;
  virtual QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> drainOnnxGpuInferFailReports() = 0;
};

// The same calls on the process-wide bridge client. Each call throws EngineStateError before
// initEngineLib, as the client does.
class APP_EXPORT BridgeModelEngineClient final : public ModelEngineClient {
 public:
  QCoro::Task<> initEmbeddedBundle(QString bundlePath) override;
  QCoro::Task<bool> embeddedModelExists(QString relativePath) override;
  QCoro::Task<QStringList> getBasicModelIds() override;
  QCoro::Task<QStringList> getDeferredModelIds() override;
  QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) override;
  QCoro::Task<> loadOcr(OcrModelFiles files) override;
  QCoro::Task<> releaseDeferredModel(QString modelId) override;
  QCoro::Task<> clearBasicModels() override;
  QCoro::Task<> configureOnnxAcceleration(bool enabled) override;
  QCoro::Task<bool> onnxGpuAccelerationActive() override;
  QCoro::Task<bool> isGpuComputeAvailable() override;
  QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> drainOnnxGpuInferFailReports() override;
};
