/*
 * Runs super resolution through a SingleModelEngine: check the files, load the model for a scale,
 * enlarge, release. The service holds just a pointer to the engine, and an enlargement takes two
 * engine calls, one that streams progress and one that fetches the outcome.
 */
#include "service/native/super_resolution_service.h"

#include <algorithm>
#include <cmath>

#include "bridge_client/engine_stream_stop.h"
#include "service/ai_model/models.h"
#include "service/native/single_model_engine.h"

double superResolutionProgressFraction(double progress) {
  // NaN has to be caught first, because its comparisons are all false and the clamp would let it
  // through.
  if (std::isnan(progress)) return 1.0;
  // So 45 becomes 0.45, 0.45 stays, and 150 becomes 1.5 and is clamped to 1.
  const double fraction = progress > 1.0 ? progress / 100.0 : progress;
  return std::clamp(fraction, 0.0, 1.0);
}

SuperResolutionService::SuperResolutionService() : SuperResolutionService(processSingleModelEngine()) {}

SuperResolutionService::SuperResolutionService(SingleModelEngine& engine) : _engine(&engine) {}

QCoro::Task<ModelCheckResult> SuperResolutionService::checkRealEsrGanModels() {
  return checkModelFolders(*_engine, {{QStringLiteral("real_esrgan"), Models::realEsrGan()}});
}

QCoro::Task<> SuperResolutionService::ensureModelLoaded(int scale) {
  const char* file = scale == 2 ? "real_esrgan/RealESRGAN_x2.onnx" : "real_esrgan/RealESRGAN_x4.onnx";
  // Both scales load under the same model id.
  return loadModelFiles(*_engine, {{"super_resolution", file}});
}

QCoro::Task<std::optional<QString>> SuperResolutionService::superResolveImage(
    QString inputPath, SuperResolutionProgressCallback onProgress, QString outputPath, int scale,
    std::shared_ptr<EngineStreamStop> stop) {
  SingleModelEngine* engine = _engine;  // the service may go while the engine works
  // The callback is captured by reference, which holds because this frame awaits the reading;
  // `stop` is copied because it is read again afterwards.
  auto reading = engine->superResolveImageWithProgress(
      std::move(inputPath), std::move(outputPath), static_cast<uint32_t>(scale),
      [&onProgress](const bridge::ClusterProgress& item) {
        if (onProgress) onProgress(superResolutionProgressFraction(item.progress), QString::fromStdString(item.message));
      },
      stop);
  co_await reading;
  // A stopped job leaves no outcome; a take would find none, or one a later job is about to need.
  if (stop && stop->stopped()) co_return std::nullopt;
  auto taking = engine->takeSuperResolveImageResult();
  const QString outcome = co_await taking;
  co_return superResolutionOutcome(outcome);
}

QCoro::Task<QString> SuperResolutionService::releaseEngine() { return _engine->releaseSuperResolution(); }
