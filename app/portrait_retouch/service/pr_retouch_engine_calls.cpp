/*
 * Carries out the retouch calls on an engine client by forwarding each one, arguments unchanged,
 * to the client's retouch API. Every method creates the API's task in a named local and then
 * awaits it, so the task lives in the coroutine frame until it finishes. The result, or the
 * exception, passes straight to whoever awaits the method.
 */
#include "portrait_retouch/service/pr_retouch_engine_calls.h"

// The parameters are taken by value, so the coroutine frame holds its own copies while the engine
// works and the caller's strings may go away.
QCoro::Task<QByteArray> PrEngineClientRetouchCalls::initPreviewSession(QString imagePath, std::int64_t imageId,
                                                                       std::uint32_t maxDimension, bool colorOnly) {
  auto call = _api.initPreviewSession(imagePath, imageId, maxDimension, colorOnly);
  co_return co_await call;
}

QCoro::Task<QByteArray> PrEngineClientRetouchCalls::updatePreview(std::int64_t imageId, bridge::RetouchValueRun values,
                                                                  bool colorOnly) {
  auto call = _api.updatePreview(imageId, values, colorOnly);
  co_return co_await call;
}

QCoro::Task<QString> PrEngineClientRetouchCalls::savePreviewThumbnail(std::int64_t imageId, QString cacheDir,
                                                                      std::uint32_t thumbMaxSide, QString cacheMode) {
  auto call = _api.savePreviewThumbnail(imageId, cacheDir, thumbMaxSide, cacheMode);
  co_return co_await call;
}

// There is no result to return, but the await still matters: it delays completion until the engine
// has answered and lets a failure reach the caller.
QCoro::Task<> PrEngineClientRetouchCalls::releasePreviewSession(std::int64_t imageId) {
  auto call = _api.releasePreviewSession(imageId);
  co_await call;
}

QCoro::Task<QString> PrEngineClientRetouchCalls::previewBodyNotice(std::int64_t imageId) {
  auto call = _api.previewBodyNotice(imageId);
  co_return co_await call;
}

QCoro::Task<> PrEngineClientRetouchCalls::releaseAllPreviewSessions() {
  auto call = _api.releaseAllPreviewSessions();
  co_await call;
}

QCoro::Task<> PrEngineClientRetouchCalls::cleanupDiskCache(QString cacheDir, std::uint64_t maxBytes) {
  auto call = _api.cleanupDiskCache(cacheDir, maxBytes);
  co_await call;
}

// Adds no defaults or limits of its own; crop, size and quality must already be decided by the
// caller.
QCoro::Task<QString> PrEngineClientRetouchCalls::retouchPortraitImage(QString inputPath, QString outputPath,
                                                                      bridge::RetouchValueRun values,
                                                                      EngineRetouchCrop crop, std::uint32_t maxSize,
                                                                      std::uint32_t quality) {
  auto call = _api.retouchPortraitImage(inputPath, outputPath, values, crop, maxSize, quality);
  co_return co_await call;
}
