// The engine's start, GPU or CPU inference, the encrypted model bundle, loading and releasing models,
// GPU failure reports and memory relief.
#pragma once

#include <QString>
#include <QStringList>
#include <bridge/records/system.h>
#include <qcoro/qcorotask.h>

#include <array>
#include <string_view>
#include <vector>

#include "app_export.h"

class EngineApiClient;

// The five text-recognition model files, each as the path resolved on disk.
struct OcrModelFiles {
  QString serverDetModelPath;
  QString mobileDetModelPath;
  QString clsModelPath;
  QString serverRecModelPath;
  QString mobileRecModelPath;
};

// Plain calls on the client (none streams). Every method sends its arguments before it returns.
class APP_EXPORT EngineSystemApi {
 public:
  // The same files by their path inside the model folder (also their bundle entry names), in the order of
  // OcrModelFiles: server detector, mobile detector, classifier, server recogniser, mobile recogniser.
  static constexpr std::array<std::string_view, 5> kOcrRelativePaths{
      "paddle_ocr/ch_PP-OCRv5_det_server_infer.onnx", "paddle_ocr/ch_PP-OCRv5_det_mobile_infer.onnx",
      "paddle_ocr/ch_ppocr_mobile_v2.0_cls_infer.onnx", "paddle_ocr/ch_PP-OCRv5_rec_server_infer.onnx",
      "paddle_ocr/ch_PP-OCRv5_rec_mobile_infer.onnx"};

  explicit EngineSystemApi(EngineApiClient& client) : _client(&client) {}

  // Empties the engine's registry of loaded models, basic and deferred alike.
  QCoro::Task<> clearBasicModels();
  // The switch that later model loads read: true uses the GPU path with the CPU behind it.
  QCoro::Task<> configureOnnxAcceleration(bool enabled);
  // The queued reports, oldest first; the engine's queue is empty afterwards.
  QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> drainOnnxGpuInferFailReports();
  QCoro::Task<bool> embeddedModelExists(const QString& relativePath);
  QCoro::Task<QStringList> getBasicModelIds();
  QCoro::Task<QStringList> getDeferredModelIds();
  // Opens the bundle at an absolute path; a repeated call is skipped by the engine.
  QCoro::Task<> initEmbeddedBundle(const QString& bundlePath);
  // Returns the engine's status text; a repeated call starts nothing again.
  QCoro::Task<QString> initSystem();
  // Whether initSystem found a GPU adapter and built its compute context on it.
  QCoro::Task<bool> isGpuComputeAvailable();
  // Loads from the bundle when it holds relativePath, else from the file at modelPath. A failure carries
  // the engine's tagged model-load text.
  QCoro::Task<> loadModel(const QString& modelId, const QString& modelPath, const QString& relativePath);
  // Sends the five resolved paths, then the five relative paths of kOcrRelativePaths.
  QCoro::Task<> loadOcr(const OcrModelFiles& files);
  QCoro::Task<bool> onnxGpuAccelerationActive();
  QCoro::Task<> releaseDeferredModel(const QString& modelId);
  QCoro::Task<> trimMemory();

 private:
  EngineApiClient* _client;
};

// The same calls on the process-wide client. Before initEngineLib each throws EngineStateError at once
// and sends nothing. Releasing a deferred model goes through EngineSystemApi(engineClient()).
namespace EngineApi {

APP_EXPORT QCoro::Task<> clearBasicModels();
APP_EXPORT QCoro::Task<> configureOnnxAcceleration(bool enabled);
APP_EXPORT QCoro::Task<std::vector<bridge::OnnxGpuInferFailReport>> drainOnnxGpuInferFailReports();
APP_EXPORT QCoro::Task<bool> embeddedModelExists(const QString& relativePath);
APP_EXPORT QCoro::Task<QStringList> getBasicModelIds();
APP_EXPORT QCoro::Task<QStringList> getDeferredModelIds();
APP_EXPORT QCoro::Task<> initEmbeddedBundle(const QString& bundlePath);
APP_EXPORT QCoro::Task<QString> initSystem();
APP_EXPORT QCoro::Task<bool> isGpuComputeAvailable();
APP_EXPORT QCoro::Task<> loadModel(const QString& modelId, const QString& modelPath, const QString& relativePath);
APP_EXPORT QCoro::Task<> loadOcr(const OcrModelFiles& files);
APP_EXPORT QCoro::Task<bool> onnxGpuAccelerationActive();
APP_EXPORT QCoro::Task<> trimMemory();

}  // namespace EngineApi
