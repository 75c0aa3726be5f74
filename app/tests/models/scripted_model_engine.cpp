/*
 * Answers model-management calls from fields the test sets and records what it was asked. Both
 * kinds of load write their log entry first and then share finishLoad, which waits, fails or
 * registers the model in that order. Releases wait at gates of their own, and the acceleration
 * flag decides both the provider in the log and whether the GPU failures apply.
 */
#include "scripted_model_engine.h"

#include <utility>

#include "bridge_client/engine_exceptions.h"

namespace model_init_test {

QStringList ScriptedModelEngine::callsStartingWith(const QString& prefix) const {
  QStringList matching;
  for (const QString& call : calls) {
    if (call.startsWith(prefix)) matching.append(call);
  }
  return matching;
}

QCoro::Task<> ScriptedModelEngine::initEmbeddedBundle(QString bundlePath) {
  calls.append(QStringLiteral("bundle ") + bundlePath);
  co_return;
}

QCoro::Task<bool> ScriptedModelEngine::embeddedModelExists(QString relativePath) {
  co_return bundleEntries.contains(relativePath);
}

// Copies: `co_return member` would move out of the member.
QCoro::Task<QStringList> ScriptedModelEngine::getBasicModelIds() {
  QStringList ids = basicIds;
  co_return ids;
}

QCoro::Task<QStringList> ScriptedModelEngine::getDeferredModelIds() {
  QStringList ids = deferredIds;
  co_return ids;
}

// Failures and the acceleration flag are read after the wait, so a test can still change the
// outcome of a held load, while the provider in its log entry stays the one from the start. A
// failed load never reaches `loaded`.
QCoro::Task<> ScriptedModelEngine::finishLoad(QString modelId) {
  if (const auto gate = _heldLoads.value(modelId)) co_await SharedCompletion::wait(gate);
  if (accelerationEnabled && gpuLoadFailures.contains(modelId)) {
    throw EngineCallException(gpuLoadFailures.value(modelId).toStdString());
  }
  if (loadFailures.contains(modelId)) throw EngineCallException(loadFailures.value(modelId).toStdString());
  loaded.insert(modelId);
}

QCoro::Task<> ScriptedModelEngine::loadModel(QString modelId, QString modelPath, QString relativePath) {
  calls.append(QStringLiteral("load %1 %2").arg(modelId, provider()));
  loadPaths.insert(modelId, {modelPath, relativePath});
  co_await finishLoad(modelId);
}

QCoro::Task<> ScriptedModelEngine::loadOcr(OcrModelFiles files) {
  calls.append(QStringLiteral("ocr ") + provider());
  // OCR has no model id of its own here: the key "ocr" is what holds it or scripts its failure.
  ocrLoads.push_back(files);
  co_await finishLoad(QStringLiteral("ocr"));
}

QCoro::Task<> ScriptedModelEngine::releaseDeferredModel(QString modelId) {
  calls.append(QStringLiteral("release ") + modelId);
  if (const auto gate = _heldReleases.value(modelId)) co_await SharedCompletion::wait(gate);
  loaded.remove(modelId);
}

QCoro::Task<> ScriptedModelEngine::clearBasicModels() {
  calls.append(QStringLiteral("clear"));
  // A load still held at its gate is untouched and registers itself afterwards.
  loaded.clear();
  co_return;
}

QCoro::Task<> ScriptedModelEngine::configureOnnxAcceleration(bool enabled) {
  calls.append(enabled ? QStringLiteral("accel on") : QStringLiteral("accel off"));
  accelerationEnabled = enabled;
  co_return;
}

QCoro::Task<bool> ScriptedModelEngine::onnxGpuAccelerationActive() { co_return gpuActiveAnswer; }

QCoro::Task<bool> ScriptedModelEngine::isGpuComputeAvailable() { co_return gpuAdapterAnswer; }

// Reports are handed out once, so a second drain gives an empty list. A failing drain is counted
// too and leaves the queue as it was for the next call.
QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> ScriptedModelEngine::drainOnnxGpuInferFailReports() {
  ++drainCalls;
  if (failDrain) throw EngineCallException("drain failed");
  co_return std::exchange(queuedReports, {});
}

}  // namespace model_init_test
