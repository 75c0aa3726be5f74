/*
 * Turns the app's requests about the engine and its models into calls on the engine client. Each
 * EngineSystemApi method picks the engine function through a FunctionId template argument,
 * converts any QString arguments to std::string and returns the client's task, passed through
 * EngineResults where the caller wants Qt types. The functions in namespace EngineApi offer the
 * same calls on the shared client by way of a temporary EngineSystemApi. Nothing is awaited,
 * caught or logged here, so handling a failure is left to whoever awaits the task.
 */
#include "bridge_client/engine_system_api.h"

#include <bridge/declarations/face_cluster.h>  // loadOcr
#include <bridge/declarations/system.h>

#include <string>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;

QCoro::Task<> EngineSystemApi::clearBasicModels() { return _client->call<FunctionId::clear_basic_models>(); }

// Must come before a model load to affect it, because the load reads the switch.
QCoro::Task<> EngineSystemApi::configureOnnxAcceleration(bool enabled) {
  return _client->call<FunctionId::configure_onnx_acceleration>(enabled);
}

// Reading empties the engine's queue, so a caller that drops the result loses those reports.
QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> EngineSystemApi::drainOnnxGpuInferFailReports() {
  return _client->call<FunctionId::drain_onnx_gpu_infer_fail_reports>();
}

QCoro::Task<bool> EngineSystemApi::embeddedModelExists(const QString& relativePath) {
  return _client->call<FunctionId::embedded_model_exists>(relativePath.toStdString());
}

// The client's task goes to asStringList without being awaited, so this stays a plain function and
// not a coroutine.
QCoro::Task<QStringList> EngineSystemApi::getBasicModelIds() {
  return EngineResults::asStringList(_client->call<FunctionId::get_basic_model_ids>());
}

QCoro::Task<QStringList> EngineSystemApi::getDeferredModelIds() {
  return EngineResults::asStringList(_client->call<FunctionId::get_deferred_model_ids>());
}

QCoro::Task<> EngineSystemApi::initEmbeddedBundle(const QString& bundlePath) {
  return _client->call<FunctionId::init_embedded_bundle>(bundlePath.toStdString());
}

QCoro::Task<QString> EngineSystemApi::initSystem() {
  return EngineResults::asString(_client->call<FunctionId::init_system>());
}

QCoro::Task<> EngineSystemApi::loadModel(const QString& modelId, const QString& modelPath,
                                         const QString& relativePath) {
  return _client->call<FunctionId::load_model>(modelId.toStdString(), modelPath.toStdString(),
                                               relativePath.toStdString());
}

QCoro::Task<> EngineSystemApi::loadOcr(const OcrModelFiles& files) {
  // Copies a constant's view into an owned string; the index must be 0 to 4, as operator[] makes
  // no range check.
  const auto relative = [](size_t index) { return std::string(kOcrRelativePaths[index]); };
  // All ten arguments are strings, so the compiler cannot notice a swapped pair. Argument i and
  // argument i + 5 must name the same model: clsModelPath is the third path, and relative(2), the
  // classifier's bundle name, is the third of the second group.
  return _client->call<FunctionId::load_ocr>(
      files.serverDetModelPath.toStdString(), files.mobileDetModelPath.toStdString(), files.clsModelPath.toStdString(),
      files.serverRecModelPath.toStdString(), files.mobileRecModelPath.toStdString(), relative(0), relative(1),
      relative(2), relative(3), relative(4));
}

QCoro::Task<bool> EngineSystemApi::isGpuComputeAvailable() {
  return _client->call<FunctionId::is_gpu_compute_available>();
}

QCoro::Task<bool> EngineSystemApi::onnxGpuAccelerationActive() {
  return _client->call<FunctionId::onnx_gpu_acceleration_active>();
}

QCoro::Task<> EngineSystemApi::releaseDeferredModel(const QString& modelId) {
  return _client->call<FunctionId::release_deferred_model>(modelId.toStdString());
}

QCoro::Task<> EngineSystemApi::trimMemory() { return _client->call<FunctionId::trim_memory>(); }

namespace EngineApi {
namespace {

// Throws EngineStateError before initEngineLib.
EngineSystemApi systemApi() { return EngineSystemApi(engineClient()); }

}  // namespace

// The temporary EngineSystemApi dies at the end of the return statement, while the task may still
// be running. That works because its methods are plain functions whose tasks do not need the
// object; a method turned into a coroutine that reads _client after a wait would be left with a
// dangling this.
QCoro::Task<> clearBasicModels() { return systemApi().clearBasicModels(); }
QCoro::Task<> configureOnnxAcceleration(bool enabled) { return systemApi().configureOnnxAcceleration(enabled); }
QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> drainOnnxGpuInferFailReports() {
  return systemApi().drainOnnxGpuInferFailReports();
}
QCoro::Task<bool> embeddedModelExists(const QString& relativePath) {
  return systemApi().embeddedModelExists(relativePath);
}
QCoro::Task<QStringList> getBasicModelIds() { return systemApi().getBasicModelIds(); }
QCoro::Task<QStringList> getDeferredModelIds() { return systemApi().getDeferredModelIds(); }
QCoro::Task<> initEmbeddedBundle(const QString& bundlePath) { return systemApi().initEmbeddedBundle(bundlePath); }
QCoro::Task<QString> initSystem() { return systemApi().initSystem(); }
QCoro::Task<bool> isGpuComputeAvailable() { return systemApi().isGpuComputeAvailable(); }
QCoro::Task<> loadModel(const QString& modelId, const QString& modelPath, const QString& relativePath) {
  return systemApi().loadModel(modelId, modelPath, relativePath);
}
QCoro::Task<> loadOcr(const OcrModelFiles& files) { return systemApi().loadOcr(files); }
QCoro::Task<bool> onnxGpuAccelerationActive() { return systemApi().onnxGpuAccelerationActive(); }
QCoro::Task<> trimMemory() { return systemApi().trimMemory(); }

}  // namespace EngineApi
