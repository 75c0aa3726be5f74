#include "bridge_client/engine_single_model_api.h"

#include <bridge/declarations/single_model_tools.h>

#include <algorithm>
#include <utility>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;

namespace {

constexpr uint32_t kPreviewLongSideLimit = 3000;

// The coroutine holds copies: the api object that started it may be a temporary.
QCoro::Task<QString> readToEndThenTake(EngineSingleModelApi api, EngineStream<bridge::ClusterProgress> progress,
                                       SuperResolutionProgress onProgress) {
  try {
    while (std::optional<bridge::ClusterProgress> item = co_await progress.next()) {
      if (onProgress) onProgress(*item);
    }
  } catch (const EngineReplyException&) {
    progress.cancel();
    throw;
  }
  const QString outcome = co_await api.takeSuperResolveImageResult();
  co_return superResolutionOutcome(outcome);
}

}  // namespace

QCoro::Task<QString> EngineSingleModelApi::inpaintImage(const QString& inputPath,
                                                        const std::vector<bridge::InpaintStroke>& strokes,
                                                        const QString& outputPath, uint32_t quality) {
  return EngineResults::asString(
      _client->call<FunctionId::inpaint_image>(inputPath.toStdString(), strokes, outputPath.toStdString(), quality));
}

QCoro::Task<QByteArray> EngineSingleModelApi::inpaintPreview(const QString& imagePath,
                                                             const std::vector<bridge::InpaintStroke>& strokes) {
  return EngineResults::asByteArray(_client->call<FunctionId::inpaint_preview>(imagePath.toStdString(), strokes));
}

QCoro::Task<QString> EngineSingleModelApi::releaseFaceRestoration() {
  return EngineResults::asString(_client->call<FunctionId::release_face_restoration>());
}

QCoro::Task<QString> EngineSingleModelApi::releaseSuperResolution() {
  return EngineResults::asString(_client->call<FunctionId::release_super_resolution>());
}

QCoro::Task<QString> EngineSingleModelApi::restoreFaceImage(const QString& inputPath, const QString& outputPath,
                                                            bool onlyCenterFace, bool pasteByFaceShape,
                                                            uint32_t quality, float fidelity) {
  return EngineResults::asString(_client->call<FunctionId::restore_face_image>(
      inputPath.toStdString(), outputPath.toStdString(), onlyCenterFace, pasteByFaceShape, quality, fidelity));
}

QCoro::Task<QByteArray> EngineSingleModelApi::restoreFacePreview(const QString& imagePath, bool onlyCenterFace,
                                                                 bool pasteByFaceShape, float fidelity,
                                                                 std::optional<uint32_t> maxSide) {
  return EngineResults::asByteArray(_client->call<FunctionId::restore_face_preview>(
      imagePath.toStdString(), onlyCenterFace, pasteByFaceShape, fidelity, maxSide));
}

EngineStream<bridge::ClusterProgress> EngineSingleModelApi::superResolveImageWithProgress(const QString& inputPath,
                                                                                          const QString& outputPath,
                                                                                          uint32_t scale,
                                                                                          uint32_t quality) {
  return _client->callStream<FunctionId::super_resolve_image_with_progress>(
      inputPath.toStdString(), outputPath.toStdString(), scale, quality, kStreamSink);
}

QCoro::Task<QString> EngineSingleModelApi::takeSuperResolveImageResult() {
  return EngineResults::asString(_client->call<FunctionId::take_super_resolve_image_result>());
}

QCoro::Task<QString> EngineSingleModelApi::superResolve(const QString& inputPath, const QString& outputPath,
                                                        uint32_t scale, uint32_t quality,
                                                        SuperResolutionProgress onProgress) {
  return readToEndThenTake(*this, superResolveImageWithProgress(inputPath, outputPath, scale, quality),
                           std::move(onProgress));
}

QString superResolutionOutcome(const QString& outcome) {
  const QString marker = QString::fromLatin1(kSuperResolutionErrorMarker);
  if (!outcome.startsWith(marker)) return outcome;
  throw EngineCallException(outcome.mid(marker.size()).toStdString());
}

std::optional<uint32_t> restoreFacePreviewMaxSide(uint32_t width, uint32_t height) {
  const uint32_t longSide = std::max(width, height);
  if (longSide < kPreviewLongSideLimit) return std::nullopt;
  return std::max(longSide / 2, kPreviewLongSideLimit);
}

namespace EngineSingleModel {
namespace {

// Throws EngineStateError before initEngineLib.
EngineSingleModelApi singleModelApi() { return EngineSingleModelApi(engineClient()); }

}  // namespace

QCoro::Task<QString> inpaintImage(const QString& inputPath, const std::vector<bridge::InpaintStroke>& strokes,
                                  const QString& outputPath) {
  return singleModelApi().inpaintImage(inputPath, strokes, outputPath, kJpegQuality);
}

QCoro::Task<QByteArray> inpaintPreview(const QString& imagePath, const std::vector<bridge::InpaintStroke>& strokes) {
  return singleModelApi().inpaintPreview(imagePath, strokes);
}

QCoro::Task<QString> releaseFaceRestoration() { return singleModelApi().releaseFaceRestoration(); }

QCoro::Task<QString> releaseSuperResolution() { return singleModelApi().releaseSuperResolution(); }

QCoro::Task<QString> restoreFaceImage(const QString& inputPath, const QString& outputPath, bool onlyCenterFace,
                                      bool pasteByFaceShape, float fidelity) {
  return singleModelApi().restoreFaceImage(inputPath, outputPath, onlyCenterFace, pasteByFaceShape, kJpegQuality,
                                           fidelity);
}

QCoro::Task<QByteArray> restoreFacePreview(const QString& imagePath, bool onlyCenterFace, bool pasteByFaceShape,
                                           float fidelity, std::optional<uint32_t> maxSide) {
  return singleModelApi().restoreFacePreview(imagePath, onlyCenterFace, pasteByFaceShape, fidelity, maxSide);
}

EngineStream<bridge::ClusterProgress> superResolveImageWithProgress(const QString& inputPath,
                                                                    const QString& outputPath, uint32_t scale) {
  return singleModelApi().superResolveImageWithProgress(inputPath, outputPath, scale, kJpegQuality);
}

QCoro::Task<QString> takeSuperResolveImageResult() { return singleModelApi().takeSuperResolveImageResult(); }

QCoro::Task<QString> superResolve(const QString& inputPath, const QString& outputPath, uint32_t scale,
                                  SuperResolutionProgress onProgress) {
  return singleModelApi().superResolve(inputPath, outputPath, scale, kJpegQuality, std::move(onProgress));
}

}  // namespace EngineSingleModel
