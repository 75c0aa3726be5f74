/*
 * Sends the portrait retouch calls to the engine and returns their replies as Qt types. Each
 * `EngineRetouchApi` method converts its paths to UTF-8, makes one call through `_client` and
 * wraps the pending reply where it has a result. The functions in `EngineRetouch` build such an
 * object on the process-wide client for each call and fill in the preview and thumbnail settings.
 * A preview session is known to the engine by its `imageId`, which ties opening, updating, saving
 * and releasing together.
 */
#include "bridge_client/engine_retouch_api.h"

#include <bridge/declarations/retouch.h>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;

// Like the other methods here this is a plain function, not a coroutine: the call is made before
// it returns. That is why the `EngineRetouch` functions can use a temporary api object.
QCoro::Task<> EngineRetouchApi::cleanupDiskCache(const QString& cacheDir, uint64_t maxBytes) {
  return _client->call<FunctionId::cleanup_disk_cache>(cacheDir.toStdString(), maxBytes);
}

QCoro::Task<QByteArray> EngineRetouchApi::initPreviewSession(const QString& imagePath, int64_t imageId,
                                                             uint32_t maxDimension, bool colorOnly) {
  return EngineResults::asByteArray(
      _client->call<FunctionId::init_preview_session>(imagePath.toStdString(), imageId, maxDimension, colorOnly));
}

QCoro::Task<QString> EngineRetouchApi::previewBodyNotice(int64_t imageId) {
  return EngineResults::asString(_client->call<FunctionId::preview_body_notice>(imageId));
}

QCoro::Task<> EngineRetouchApi::releaseAllPreviewSessions() {
  return _client->call<FunctionId::release_all_preview_sessions>();
}

QCoro::Task<> EngineRetouchApi::releasePreviewSession(int64_t imageId) {
  return _client->call<FunctionId::release_preview_session>(imageId);
}

// Passes the crop, size and quality on without a range check. A `rotation90` of 4294967295 becomes
// -1 as i32, and its two low bits still say 3.
QCoro::Task<QString> EngineRetouchApi::retouchPortraitImage(const QString& inputPath, const QString& outputPath,
                                                            const bridge::RetouchValueRun& values,
                                                            const EngineRetouchCrop& crop, uint32_t maxSize,
                                                            uint32_t quality) {
  // The quarter turns travel as i32; the engine uses only their two low bits, which the cast keeps.
  const bridge::RetouchPortraitImageArgs args{.input_path = inputPath.toStdString(),
                                              .output_path = outputPath.toStdString(),
                                              .values = values,
                                              .crop_left = crop.left,
                                              .crop_top = crop.top,
                                              .crop_right = crop.right,
                                              .crop_bottom = crop.bottom,
                                              .crop_angle = crop.angle,
                                              .crop_flip_h = crop.flipH,
                                              .crop_flip_v = crop.flipV,
                                              .crop_rotation90 = static_cast<int32_t>(crop.rotation90),
                                              .max_side = maxSize,
                                              .quality = quality};
  return EngineResults::asString(_client->call<FunctionId::retouch_portrait_image>(args));
}

QCoro::Task<QString> EngineRetouchApi::savePreviewThumbnail(int64_t imageId, const QString& cacheDir,
                                                            uint32_t thumbMaxSide, const QString& cacheMode) {
  return EngineResults::asString(_client->call<FunctionId::save_preview_thumbnail>(
      imageId, cacheDir.toStdString(), thumbMaxSide, cacheMode.toStdString()));
}

// `imageId` must name a session that `initPreviewSession` opened; the bytes that come back are
// again a whole packed preview, not a difference.
QCoro::Task<QByteArray> EngineRetouchApi::updatePreview(int64_t imageId, const bridge::RetouchValueRun& values,
                                                        bool colorOnly) {
  const bridge::UpdatePreviewArgs args{.image_id = imageId, .values = values, .color_only = colorOnly};
  return EngineResults::asByteArray(_client->call<FunctionId::update_preview>(args));
}

namespace EngineRetouch {
namespace {

// Throws EngineStateError before initEngineLib.
EngineRetouchApi retouchApi() { return EngineRetouchApi(engineClient()); }

}  // namespace

QCoro::Task<> cleanupDiskCache(const QString& cacheDir, uint64_t maxBytes) {
  return retouchApi().cleanupDiskCache(cacheDir, maxBytes);
}

QCoro::Task<QByteArray> initPreviewSession(const QString& imagePath, int64_t imageId) {
  // The last argument is `colorOnly`. Passing false here keeps later `updatePreview` calls free to
  // choose either mode.
  return retouchApi().initPreviewSession(imagePath, imageId, kPreviewMaxDimension, false);
}

QCoro::Task<> releaseAllPreviewSessions() { return retouchApi().releaseAllPreviewSessions(); }

QCoro::Task<> releasePreviewSession(int64_t imageId) { return retouchApi().releasePreviewSession(imageId); }

QCoro::Task<QString> retouchPortraitImage(const QString& inputPath, const QString& outputPath,
                                          const bridge::RetouchValueRun& values, const EngineRetouchCrop& crop,
                                          uint32_t maxSize, uint32_t quality) {
  return retouchApi().retouchPortraitImage(inputPath, outputPath, values, crop, maxSize, quality);
}

// Takes the folder first and the id second, the reverse of the method it calls.
QCoro::Task<QString> savePreviewThumbnail(const QString& cacheDir, int64_t imageId) {
  return retouchApi().savePreviewThumbnail(imageId, cacheDir, kThumbnailMaxSide,
                                           QString::fromLatin1(kThumbnailCacheMode));
}

QCoro::Task<QByteArray> updatePreview(int64_t imageId, const bridge::RetouchValueRun& values, bool colorOnly) {
  return retouchApi().updatePreview(imageId, values, colorOnly);
}

}  // namespace EngineRetouch
