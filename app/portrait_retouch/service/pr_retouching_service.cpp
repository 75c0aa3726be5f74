/*
 * Puts the app's fixed limits and the wait for the retouch models in front of the engine calls.
 * Opening a preview, updating it and exporting first await the pack and only then create the
 * engine task, so a failed load means the engine is never called. The other calls go directly to
 * the engine. A saved adjustment state is turned into parameters and a crop and then takes the
 * same export path.
 */
#include "portrait_retouch/service/pr_retouching_service.h"

#include "service/native/model_init_manager.h"

// The fields are filled by position, so their order must match EngineRetouchCrop. The rotation is
// cast to unsigned, so it must not be negative.
EngineRetouchCrop prEngineCrop(const PrAdjustState& state) {
  return EngineRetouchCrop{
      state.cropLeft,  state.cropTop,   state.cropRight, state.cropBottom,
      state.cropAngle, state.cropFlipH, state.cropFlipV, static_cast<std::uint32_t>(state.cropRotation90)};
}

PrPackReadiness prModelManagerReadiness(ModelInitManager& models) {
  // The returned function keeps a reference to the manager, which must outlive every service that
  // holds the function.
  return [&models](QString packName) { return models.waitPackReady(std::move(packName)); };
}

QCoro::Task<> PrRetouchingService::awaitRetouchPack() {
  auto waiting = _packReadiness(QString::fromLatin1(kPackName));
  co_await waiting;
}

QCoro::Task<QByteArray> PrRetouchingService::initPreviewSession(std::int64_t imageId, QString imagePath) {
  auto waiting = awaitRetouchPack();
  co_await waiting;
  auto call = _engine->initPreviewSession(imagePath, imageId, EngineRetouch::kPreviewMaxDimension, false);
  co_return co_await call;
}

QCoro::Task<QByteArray> PrRetouchingService::updatePreview(std::int64_t imageId, PrRetouchParams params) {
  // The pack is awaited again on each update, so this call does not rely on an earlier
  // initPreviewSession having done it.
  auto waiting = awaitRetouchPack();
  co_await waiting;
  // The parameters are converted after the wait, from the copy held in this coroutine's frame.
  auto call = _engine->updatePreview(imageId, params.toValueRun(), false);
  co_return co_await call;
}

QCoro::Task<QString> PrRetouchingService::savePreviewThumbnail(QString cacheDir, std::int64_t imageId) {
  // Note the swapped order: the engine call takes the id before the folder.
  auto call = _engine->savePreviewThumbnail(imageId, cacheDir, EngineRetouch::kThumbnailMaxSide,
                                            QString::fromLatin1(EngineRetouch::kThumbnailCacheMode));
  co_return co_await call;
}

QCoro::Task<> PrRetouchingService::releasePreviewSession(std::int64_t imageId) {
  auto call = _engine->releasePreviewSession(imageId);
  co_await call;
}

QCoro::Task<QString> PrRetouchingService::previewBodyNotice(std::int64_t imageId) {
  auto call = _engine->previewBodyNotice(imageId);
  co_return co_await call;
}

QCoro::Task<> PrRetouchingService::releaseAllPreviewSessions() {
  auto call = _engine->releaseAllPreviewSessions();
  co_await call;
}

QCoro::Task<> PrRetouchingService::cleanupDiskCache(QString cacheDir) {
  auto call = _engine->cleanupDiskCache(cacheDir, EngineRetouch::kDiskCacheLimitBytes);
  co_await call;
}

QCoro::Task<QString> PrRetouchingService::retouchPortraitImage(QString inputPath, QString outputPath,
                                                               PrRetouchParams params, EngineRetouchCrop crop,
                                                               std::uint32_t maxSize, std::uint32_t quality) {
  auto waiting = awaitRetouchPack();
  co_await waiting;
  auto call = _engine->retouchPortraitImage(inputPath, outputPath, params.toValueRun(), crop, maxSize, quality);
  co_return co_await call;
}

QCoro::Task<QString> PrRetouchingService::retouchFromAdjustState(QString inputPath, QString outputPath,
                                                                 PrAdjustStatePtr state) {
  // The state must not be null. Parameters and crop are both taken from it before the wait for the
  // pack, which happens inside retouchPortraitImage.
  auto call = retouchPortraitImage(inputPath, outputPath, PrRetouchParams::fromState(*state), prEngineCrop(*state),
                                   kAdjustStateMaxSize, kAdjustStateQuality);
  co_return co_await call;
}
