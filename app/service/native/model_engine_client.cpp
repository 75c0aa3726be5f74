#include "service/native/model_engine_client.h"

#include "bridge_client/engine_lib.h"

namespace {

// Made per call: the process-wide client exists only after initEngineLib.
EngineSystemApi systemApi() { return EngineSystemApi(engineClient()); }

}  // namespace

QCoro::Task<> BridgeModelEngineClient::initEmbeddedBundle(QString bundlePath) {
  return systemApi().initEmbeddedBundle(bundlePath);
}

QCoro::Task<bool> BridgeModelEngineClient::embeddedModelExists(QString relativePath) {
  return systemApi().embeddedModelExists(relativePath);
}

QCoro::Task<QStringList> BridgeModelEngineClient::getBasicModelIds() { return systemApi().getBasicModelIds(); }

QCoro::Task<QStringList> BridgeModelEngineClient::getDeferredModelIds() { return systemApi().getDeferredModelIds(); }

QCoro::Task<> BridgeModelEngineClient::loadModel(QString modelId, QString modelPath, QString relativePath) {
  return systemApi().loadModel(modelId, modelPath, relativePath);
}

QCoro::Task<> BridgeModelEngineClient::loadOcr(OcrModelFiles files) { return systemApi().loadOcr(files); }

QCoro::Task<> BridgeModelEngineClient::releaseDeferredModel(QString modelId) {
  return systemApi().releaseDeferredModel(modelId);
}

QCoro::Task<> BridgeModelEngineClient::clearBasicModels() { return systemApi().clearBasicModels(); }

QCoro::Task<> BridgeModelEngineClient::configureOnnxAcceleration(bool enabled) {
  return systemApi().configureOnnxAcceleration(enabled);
}

QCoro::Task<bool> BridgeModelEngineClient::onnxGpuAccelerationActive() {
  return systemApi().onnxGpuAccelerationActive();
}

QCoro::Task<bool> BridgeModelEngineClient::isGpuComputeAvailable() { return systemApi().isGpuComputeAvailable(); }

QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> BridgeModelEngineClient::drainOnnxGpuInferFailReports() {
  return systemApi().drainOnnxGpuInferFailReports();
}
