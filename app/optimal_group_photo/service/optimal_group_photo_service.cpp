/*
 * Runs photo composition, export, clone stamping and preview saving as engine calls over one
 * shared client. Each method is a coroutine that takes its arguments by value and awaits the call
 * before it finishes. The layered PSD, material pack and landmark methods first wait for the model
 * pack, so a failed wait ends them before a request is sent. Progress items from the engine pass
 * through one adapter that turns them into a fraction and a message for the caller.
 */
#include "optimal_group_photo/service/optimal_group_photo_service.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

#include "bridge_client/engine_group_photo_compose_api.h"
#include "bridge_client/engine_image_tools_api.h"
#include "optimal_group_photo/service/ogp_edit_state_error.h"
#include "optimal_group_photo/service/ogp_engine_progress.h"
#include "optimal_group_photo/service/ogp_face_detection.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"

namespace {

constexpr std::uint32_t kOgpPreviewSaveQuality = 95;

// The returned function owns the callback, so it can outlive the caller's copy. The callback is
// tested at each item because a caller may pass an empty one, and the job then runs without
// reports.
OgpComposeProgressFn ogpForwardProgress(OgpProgressCallback onProgress) {
  return [onProgress = std::move(onProgress)](const bridge::ClusterProgress& item) {
    if (onProgress) onProgress(ogpEngineProgressFraction(item.progress), QString::fromStdString(item.message));
  };
}

// Limits the value to 1 to 100: 0 becomes 1 and 250 becomes 100.
std::uint32_t ogpJpegQuality(std::uint32_t quality) { return std::max<std::uint32_t>(1, std::min<std::uint32_t>(quality, 100)); }

std::uint32_t ogpLeU32(const QByteArray& bytes, qsizetype at) {
  // Reads the lowest byte first in memory, so the loop starts at the highest: hex bytes 80 07 00
  // 00 give 1920. The cast to an unsigned byte matters where char is signed, since hex 80 would
  // otherwise fill the upper bits with ones. Four bytes must exist from the given position.
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

struct OgpPreviewPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  QByteArray rgba;  // without the header
};

// The pixels after the 8-byte header, or the check that failed.
OgpPreviewPixels ogpPreviewPixels(const QByteArray& packed) {
  if (packed.size() < 8) throw OgpEditStateError("invalid rgba data");
  const std::uint32_t width = ogpLeU32(packed, 0);
  const std::uint32_t height = ogpLeU32(packed, 4);
  if (width == 0 || height == 0) throw OgpEditStateError("invalid preview size");
  // Widened before multiplying, because 32 bits wrap for large sizes: 40000 by 40000 needs
  // 6400000000 bytes of pixels. A 2 by 3 image must be exactly 32 bytes long, header included.
  const std::uint64_t expected = std::uint64_t{width} * height * 4 + 8;
  if (static_cast<std::uint64_t>(packed.size()) != expected) {
    throw OgpEditStateError(QStringLiteral("RGBA 数据长度不匹配（%1 / %2）")
                                .arg(packed.size())
                                .arg(expected)
                                .toStdString());
  }
  // mid copies the pixels, so the result does not depend on the packed buffer.
  return {width, height, packed.mid(8)};
}

// Checks the buffer and sends its pixels; the call holds its arguments once it has returned.
QCoro::Task<QString> ogpStartPreviewSave(EngineApiClient& client, const QByteArray& packed, const QString& outputPath) {
  // This is a plain function, not a coroutine: the checks run at the call itself, and this local
  // ends on return, before the caller awaits the task.
  const OgpPreviewPixels pixels = ogpPreviewPixels(packed);
  return EngineImageToolsApi(client).inpaintSavePreviewRgba(pixels.rgba, pixels.width, pixels.height, outputPath,
                                                             kOgpPreviewSaveQuality);
}

}  // namespace

QCoro::Task<QByteArray> OptimalGroupPhotoService::composeFusionTimelinePreviewWithProgress(
    QString basePath, OgpProgressCallback onProgress, std::vector<bridge::OgpFusionComposeStep> steps) {
  // The API object lives in the coroutine frame until the awaited call ends. Returning the inner
  // task without awaiting it would destroy the object while the job may still be running.
  EngineGroupPhotoComposeApi api(*_client);
  co_return co_await api.composeFusionTimelinePreview(basePath, std::move(steps),
                                                      ogpForwardProgress(std::move(onProgress)));
}

QCoro::Task<> OptimalGroupPhotoService::composeFusionTimelineExportToJpegWithProgress(
    QString basePath, std::uint32_t maxLongSide, OgpProgressCallback onProgress, QString outputPath,
    std::uint32_t jpegQuality, std::vector<bridge::OgpFusionComposeStep> steps) {
  EngineGroupPhotoComposeApi api(*_client);
  auto stream = api.optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(basePath, steps, outputPath,
                                                                                   maxLongSide, jpegQuality);
  const OgpComposeProgressFn forward = ogpForwardProgress(std::move(onProgress));
  // The stream ends with the job's own outcome: a failed composition is thrown by the last next().
  while (const std::optional<bridge::ClusterProgress> item = co_await stream.next()) forward(*item);
  // Reached only when the stream ended without an error. A job that reports success but leaves no
  // regular file at the path still fails here; a directory of that name does not count.
  if (!QFileInfo(outputPath).isFile()) {
    throw OgpEditStateError(QStringLiteral("合成照片未写出: %1").arg(outputPath).toStdString());
  }
}

QCoro::Task<QString> OptimalGroupPhotoService::replaceFacesExportBatchPsdWithProgress(
    QString basePath, std::vector<bridge::OgpFusionComposeStep> steps, std::vector<std::string> layerNames,
    std::uint32_t maxLongSide, OgpProgressCallback onProgress, std::vector<bridge::OgpReplaceOp> ops,
    QString outputPath, std::vector<bridge::OgpPsdStrokeLayer> strokeLayers) {
  // Waiting comes before anything is handed to the engine, so the arguments are still whole here
  // and are moved only into the final call.
  co_await waitForLivePortrait();
  EngineGroupPhotoComposeApi api(*_client);
  co_return co_await api.exportLayeredPsd(basePath, std::move(ops), std::move(layerNames), outputPath, maxLongSide,
                                          std::move(strokeLayers), std::move(steps),
                                          ogpForwardProgress(std::move(onProgress)));
}

QCoro::Task<QByteArray> OptimalGroupPhotoService::layeredPsdCompositeWithProgress(
    QString basePath, std::vector<bridge::OgpFusionComposeStep> steps, std::vector<std::string> layerNames,
    std::uint32_t maxLongSide, OgpProgressCallback onProgress, std::vector<bridge::OgpReplaceOp> ops) {
  // Needs the same pack as the PSD export, but takes no output path and hands the composite back
  // as bytes.
  co_await waitForLivePortrait();
  EngineGroupPhotoComposeApi api(*_client);
  co_return co_await api.composeLayeredPsdComposite(basePath, std::move(ops), std::move(layerNames), maxLongSide,
                                                    std::move(steps), ogpForwardProgress(std::move(onProgress)));
}

QCoro::Task<QString> OptimalGroupPhotoService::replaceFacesExportBatchMaterialPackWithProgress(
    std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits, QString basePath, std::vector<std::string> layerNames,
    std::uint32_t maxLongSide, OgpProgressCallback onProgress, float previewHeight, float previewWidth,
    std::vector<bridge::OgpReplaceOp> ops, QString outputPath) {
  co_await waitForLivePortrait();
  EngineGroupPhotoComposeApi api(*_client);
  // The parameters above list preview height before width, while this call passes width first.
  // Both are floats, so a swap would compile unnoticed.
  co_return co_await api.exportMaterialPack(basePath, std::move(ops), std::move(layerNames), outputPath,
                                            maxLongSide, previewWidth, previewHeight, std::move(priorEdits),
                                            ogpForwardProgress(std::move(onProgress)));
}

QCoro::Task<QString> OptimalGroupPhotoService::cloneStampApply(QString imagePath, QString workingBasePath,
                                                               QString outputPath, std::uint32_t jpegQuality,
                                                               std::vector<bridge::OgpCloneStampStroke> strokes,
                                                               float previewHeight, float previewWidth) {
  EngineGroupPhotoComposeApi api(*_client);
  // Here too the preview width goes before the height, the reverse of the parameter list.
  co_return co_await api.optimalGroupPhotoCloneStampApply(imagePath, workingBasePath, strokes, outputPath,
                                                          ogpJpegQuality(jpegQuality), previewWidth, previewHeight);
}

QCoro::Task<QString> OptimalGroupPhotoService::warmLpLandmarks(OgpFaceModel face, QString path, bool isTarget) {
  co_await waitForLivePortrait();
  // Held in a named local so that it stays alive in the coroutine frame while the engine call is
  // awaited.
  const bridge::FaceDetection detection = ogpFaceToDetection(face);
  EngineGroupPhotoComposeApi api(*_client);
  co_return co_await api.optimalGroupPhotoWarmLpLandmarks(path, detection, isTarget);
}

QCoro::Task<QString> OptimalGroupPhotoService::savePreviewRgbaAsJpeg(QString outputPath, QByteArray packed) {
  auto saving = ogpStartPreviewSave(*_client, packed, outputPath);
  // Only completion or failure matters here: the string the engine returns is dropped, and the
  // caller gets back the path it passed in. A malformed buffer has already thrown on the line
  // above.
  co_await saving;
  co_return outputPath;
}

QCoro::Task<> OptimalGroupPhotoService::waitForLivePortrait() {
  const QString pack = QString::fromLatin1(kOgpLivePortraitPack);
  // A loaded pack returns at once without suspending. Otherwise the caller resumes when the pack
  // is ready, or receives the error of the wait.
  if (_packs->isPackLoaded(pack)) co_return;
  co_await _packs->waitPackReady(pack);
}
