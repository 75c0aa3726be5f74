// An engine for model-management tests: it keeps a registry of loaded models, logs every call, fails the
// loads a test scripts (on the GPU only, or always), and holds the loads of chosen models until the test
// lets them go, so a test can act while a load is in flight.
#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

#include "service/native/model_engine_client.h"
#include "service/native/model_id_registry.h"
#include "utils/shared_completion.h"

namespace model_init_test {

class ScriptedModelEngine final : public ModelEngineClient {
 public:
  // What the engine answers.
  QStringList basicIds = ModelIdRegistry::basicModelIds();
  QStringList deferredIds = ModelIdRegistry::deferredModelIds();
  QSet<QString> bundleEntries;
  bool gpuActiveAnswer = true;
  bool gpuAdapterAnswer = false;
  std::vector<bridge::OnnxGpuInferFailReport> queuedReports;

  // Failures: the text a load of the model fails with while acceleration is on, or on any provider.
  QHash<QString, QString> gpuLoadFailures;
  QHash<QString, QString> loadFailures;

  // What the engine holds and was asked.
  bool accelerationEnabled = true;
  QSet<QString> loaded;
  QStringList calls;  // "load <id> gpu|cpu", "ocr gpu|cpu", "release <id>", "clear", "accel on|off", "bundle <path>"
  QHash<QString, std::pair<QString, QString>> loadPaths;  // id -> (resolved path, relative path), last load
  std::vector<OcrModelFiles> ocrLoads;
  int drainCalls = 0;
  bool failDrain = false;

  // Holds every later load (or release) of the model until the matching let-go.
  void holdLoadsOf(const QString& modelId) { _heldLoads.insert(modelId, std::make_shared<SharedCompletion>()); }
  void releaseHeldLoads(const QString& modelId) { letGo(_heldLoads, modelId); }
  void holdReleasesOf(const QString& modelId) { _heldReleases.insert(modelId, std::make_shared<SharedCompletion>()); }
  void releaseHeldReleases(const QString& modelId) { letGo(_heldReleases, modelId); }

  QStringList callsStartingWith(const QString& prefix) const;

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

 private:
  QString provider() const { return accelerationEnabled ? QStringLiteral("gpu") : QStringLiteral("cpu"); }
  // Waits at the model's gate, then fails as scripted or registers the model.
  QCoro::Task<> finishLoad(QString modelId);

  using Gates = QHash<QString, std::shared_ptr<SharedCompletion>>;
  static void letGo(Gates& gates, const QString& modelId) {
    if (const auto gate = gates.take(modelId)) gate->complete();
  }

  Gates _heldLoads;
  Gates _heldReleases;
};

}  // namespace model_init_test
