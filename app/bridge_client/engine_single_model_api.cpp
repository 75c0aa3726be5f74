/*
 * Sends inpainting, portrait matting, face restoration and super resolution calls to the engine
 * and returns their replies as Qt types. The `EngineSingleModelApi` methods convert paths and
 * pixels, make the call through `_client` and wrap the pending reply. The functions in
 * `EngineSingleModel` do this on the process-wide client and fill in quality, print dpi or preview
 * size for some calls. Super resolution takes two steps: its progress stream is read to the end,
 * and only then a separate call fetches the outcome, which is checked for the error marker.
 */
#include "bridge_client/engine_single_model_api.h"

#include <bridge/declarations/portrait_matting.h>
#include <bridge/declarations/single_model_tools.h>

#include <algorithm>
#include <utility>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;

namespace {

// Serves `restoreFacePreviewMaxSide` twice: as the size from which a limit applies and as the
// smallest limit it gives.
constexpr uint32_t kPreviewLongSideLimit = 3000;

// Copies the whole buffer and keeps every bit pattern, so a byte of 0xFF arrives as 255 even where
// `char` is signed.
std::vector<uint8_t> wireBytes(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

// The coroutine holds copies: the api object that started it may be a temporary.
QCoro::Task<QString> readToEndThenTake(EngineSingleModelApi api, EngineStream<bridge::ClusterProgress> progress,
                                       SuperResolutionProgress onProgress) {
  // An engine failure during the reading comes out at the `co_await` below, and the outcome is
  // then not asked for.
  auto reading = readSuperResolutionProgress(std::move(progress), std::move(onProgress));
  co_await reading;
  // The end of the stream says only that no more progress will come; whether the image succeeded
  // is told by this text.
  const QString outcome = co_await api.takeSuperResolveImageResult();
  co_return superResolutionOutcome(outcome);
}

}  // namespace

// The methods of this class are plain functions, not coroutines: they convert their arguments and
// make the call before returning. The references therefore need to live only until then, and the
// api object itself may be a temporary.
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

// Nothing here compares `width` and `height` with the length of `rgba`; keeping them in step is up
// to the caller. A 2 × 3 image, at four bytes a pixel, has 24 bytes.
QCoro::Task<QByteArray> EngineSingleModelApi::portraitMattingCompositePreviewFromRgba(
    const QByteArray& rgba, uint32_t width, uint32_t height, const bridge::MattingBackground& background,
    const bridge::SubjectPlacement& placement) {
  return EngineResults::asByteArray(_client->call<FunctionId::portrait_matting_composite_preview_from_rgba>(
      wireBytes(rgba), width, height, background, placement));
}

// `edgeAdjust` and `dpi` stay optional all the way down: a missing value is passed on as missing,
// and no number is put in its place here.
QCoro::Task<QString> EngineSingleModelApi::portraitMattingImage(const QString& inputPath, const QString& outputPath,
                                                                uint32_t quality,
                                                                const bridge::MattingBackground& background,
                                                                std::optional<float> edgeAdjust,
                                                                const bridge::SubjectPlacement& placement,
                                                                const bridge::CropRect& crop,
                                                                std::optional<uint32_t> dpi) {
  // The arguments go by position. The matting calls differ in where `background`, `edgeAdjust` and
  // `placement` stand, so an argument list cannot be carried over from one to another.
  return EngineResults::asString(_client->call<FunctionId::portrait_matting_image>(
      inputPath.toStdString(), outputPath.toStdString(), quality, background, edgeAdjust, placement, crop, dpi));
}

QCoro::Task<QString> EngineSingleModelApi::portraitMattingLayoutExport(
    const QString& inputPath, const QString& outputPath, uint32_t quality, std::optional<float> edgeAdjust,
    const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
    const bridge::MattingBackground& background, const MattingSheetLayout& layout, uint32_t dpi) {
  // The layout travels as single fields, with the tile positions as two separate lists whose
  // lengths are not compared here.
  return EngineResults::asString(_client->call<FunctionId::portrait_matting_layout_export>(
      inputPath.toStdString(), outputPath.toStdString(), quality, edgeAdjust, placement, crop, background,
      layout.paperWidth, layout.paperHeight, layout.photoWidth, layout.photoHeight, layout.photoRotated, layout.tileXs,
      layout.tileYs, layout.cropLines, dpi));
}

QCoro::Task<QByteArray> EngineSingleModelApi::portraitMattingPreview(const QString& imagePath, uint32_t quality,
                                                                     std::optional<uint32_t> maxSide,
                                                                     const bridge::MattingBackground& background,
                                                                     std::optional<float> edgeAdjust) {
  return EngineResults::asByteArray(_client->call<FunctionId::portrait_matting_preview>(
      imagePath.toStdString(), quality, maxSide, background, edgeAdjust));
}

// `width` and `height` describe the source pixels, `photoWidth` and `photoHeight` the rendered
// photo. All four have the same type, so a swap of the pairs would still compile.
QCoro::Task<QByteArray> EngineSingleModelApi::portraitMattingRenderIdPhotoTileJpegFromRgba(
    const QByteArray& rgba, uint32_t width, uint32_t height, uint32_t quality,
    const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
    const bridge::MattingBackground& background, uint32_t photoWidth, uint32_t photoHeight, uint32_t dpi) {
  return EngineResults::asByteArray(_client->call<FunctionId::portrait_matting_render_id_photo_tile_jpeg_from_rgba>(
      wireBytes(rgba), width, height, quality, placement, crop, background, photoWidth, photoHeight, dpi));
}

QCoro::Task<QString> EngineSingleModelApi::releasePortraitMatting() {
  return EngineResults::asString(_client->call<FunctionId::release_portrait_matting>());
}

// Has no result to convert, so the client's task is returned as it is; the release calls answer
// with a text instead.
QCoro::Task<> EngineSingleModelApi::warmupPortraitMatting() {
  return _client->call<FunctionId::warmup_portrait_matting>();
}

QCoro::Task<QString> EngineSingleModelApi::releaseFaceRestoration() {
  return EngineResults::asString(_client->call<FunctionId::release_face_restoration>());
}

QCoro::Task<QString> EngineSingleModelApi::releaseSuperResolution() {
  return EngineResults::asString(_client->call<FunctionId::release_super_resolution>());
}

// The two flags stand side by side and `quality` comes before `fidelity`; swapped arguments would
// convert silently, so check the order at each call.
QCoro::Task<QString> EngineSingleModelApi::restoreFaceImage(const QString& inputPath, const QString& outputPath,
                                                            bool onlyCenterFace, bool pasteByFaceShape,
                                                            uint32_t quality, float fidelity) {
  return EngineResults::asString(_client->call<FunctionId::restore_face_image>(
      inputPath.toStdString(), outputPath.toStdString(), onlyCenterFace, pasteByFaceShape, quality, fidelity));
}

// Here `fidelity` follows the flags directly and there is no quality, unlike in
// `restoreFaceImage`. An empty `maxSide` is passed on as such.
QCoro::Task<QByteArray> EngineSingleModelApi::restoreFacePreview(const QString& imagePath, bool onlyCenterFace,
                                                                 bool pasteByFaceShape, float fidelity,
                                                                 std::optional<uint32_t> maxSide) {
  return EngineResults::asByteArray(_client->call<FunctionId::restore_face_preview>(
      imagePath.toStdString(), onlyCenterFace, pasteByFaceShape, fidelity, maxSide));
}

// Starts the work and returns its progress stream unread. Whoever calls this directly has to read
// it to the end and then call `takeSuperResolveImageResult`; `superResolve` does both.
EngineStream<bridge::ClusterProgress> EngineSingleModelApi::superResolveImageWithProgress(const QString& inputPath,
                                                                                          const QString& outputPath,
                                                                                          uint32_t scale,
                                                                                          uint32_t quality) {
  return _client->callStream<FunctionId::super_resolve_image_with_progress>(
      inputPath.toStdString(), outputPath.toStdString(), scale, quality, kStreamSink);
}

// Answers the raw text, which may start with the error marker. Only `superResolutionOutcome` turns
// such a text into an exception.
QCoro::Task<QString> EngineSingleModelApi::takeSuperResolveImageResult() {
  return EngineResults::asString(_client->call<FunctionId::take_super_resolve_image_result>());
}

QCoro::Task<QString> EngineSingleModelApi::superResolve(const QString& inputPath, const QString& outputPath,
                                                        uint32_t scale, uint32_t quality,
                                                        SuperResolutionProgress onProgress) {
  // The stream is opened while the arguments are evaluated, before the coroutine begins, so the
  // two path references are not needed afterwards. The copy of `*this` is for the later call that
  // takes the result.
  return readToEndThenTake(*this, superResolveImageWithProgress(inputPath, outputPath, scale, quality),
                           std::move(onProgress));
}

// Waits for one item after another until the stream answers with none, which is its normal end.
QCoro::Task<> readSuperResolutionProgress(EngineStream<bridge::ClusterProgress> progress,
                                          SuperResolutionProgress onProgress, std::shared_ptr<EngineStreamStop> stop) {
  // Must stay a named local: a temporary would be destroyed at the end of this statement, not at
  // the end of the reading. The cancel action holds its own copy of the stream, while the loop
  // reads through the parameter.
  const EngineStreamStop::Attachment attached(std::move(stop), [progress]() mutable { progress.cancel(); });
  try {
    while (std::optional<bridge::ClusterProgress> item = co_await progress.next()) {
      // An empty callback is allowed and merely drops the item; the reading goes on, because the
      // outcome is fetched only after the end.
      if (onProgress) onProgress(*item);
    }
  } catch (const EngineReplyException&) {
    // The stream is cancelled before the failure travels on to the awaiting caller, who still gets
    // the original exception.
    progress.cancel();
    throw;
  }
}

// The marker counts only at the very start; a text that contains it further on is returned whole.
QString superResolutionOutcome(const QString& outcome) {
  const QString marker = QString::fromLatin1(kSuperResolutionErrorMarker);
  if (!outcome.startsWith(marker)) return outcome;
  // Carries just the part after the marker, which is empty when nothing follows it.
  throw EngineCallException(outcome.mid(marker.size()).toStdString());
}

// Chooses the side limit of a face preview from the longer side alone. 2999 × 2000 gets no limit,
// 4000 × 3000 gets max(2000, 3000) = 3000, and 8000 × 6000 gets 4000.
std::optional<uint32_t> restoreFacePreviewMaxSide(uint32_t width, uint32_t height) {
  const uint32_t longSide = std::max(width, height);
  if (longSide < kPreviewLongSideLimit) return std::nullopt;
  // The lower bound keeps a photo just over the threshold from being halved to about 1500. Half
  // the side takes over from 6002 on, where the integer division gives 3001.
  return std::max(longSide / 2, kPreviewLongSideLimit);
}

namespace EngineSingleModel {
namespace {

// Throws EngineStateError before initEngineLib.
EngineSingleModelApi singleModelApi() { return EngineSingleModelApi(engineClient()); }

}  // namespace

// Like its neighbours this looks up the client anew for each call, so before `initEngineLib` the
// exception comes from the call itself and not from awaiting the task.
QCoro::Task<QString> inpaintImage(const QString& inputPath, const std::vector<bridge::InpaintStroke>& strokes,
                                  const QString& outputPath) {
  return singleModelApi().inpaintImage(inputPath, strokes, outputPath, kJpegQuality);
}

QCoro::Task<QByteArray> inpaintPreview(const QString& imagePath, const std::vector<bridge::InpaintStroke>& strokes) {
  return singleModelApi().inpaintPreview(imagePath, strokes);
}

QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(const QByteArray& rgba, uint32_t width,
                                                                uint32_t height,
                                                                const bridge::MattingBackground& background,
                                                                const bridge::SubjectPlacement& placement) {
  return singleModelApi().portraitMattingCompositePreviewFromRgba(rgba, width, height, background, placement);
}

QCoro::Task<QString> portraitMattingImage(const QString& inputPath, const QString& outputPath,
                                          const bridge::MattingBackground& background, std::optional<float> edgeAdjust,
                                          const bridge::SubjectPlacement& placement, const bridge::CropRect& crop) {
  // No dpi is given, so the default in the method's declaration applies; the sheet and tile
  // functions pass `kPrintDpi`.
  return singleModelApi().portraitMattingImage(inputPath, outputPath, kJpegQuality, background, edgeAdjust,
                                               placement, crop);
}

QCoro::Task<QString> portraitMattingLayoutExport(const QString& inputPath, const QString& outputPath,
                                                 std::optional<float> edgeAdjust,
                                                 const bridge::SubjectPlacement& placement,
                                                 const bridge::CropRect& crop,
                                                 const bridge::MattingBackground& background,
                                                 const MattingSheetLayout& layout) {
  return singleModelApi().portraitMattingLayoutExport(inputPath, outputPath, kJpegQuality, edgeAdjust, placement,
                                                      crop, background, layout, kPrintDpi);
}

QCoro::Task<QByteArray> portraitMattingPreview(const QString& imagePath, std::optional<float> edgeAdjust) {
  // The empty braces stand for a default-constructed `MattingBackground`, so this preview does not
  // depend on a background chosen by the user.
  return singleModelApi().portraitMattingPreview(imagePath, kJpegQuality, kMattingPreviewMaxSide, {}, edgeAdjust);
}

QCoro::Task<QByteArray> portraitMattingRenderIdPhotoTileJpegFromRgba(const QByteArray& rgba, uint32_t width,
                                                                     uint32_t height,
                                                                     const bridge::SubjectPlacement& placement,
                                                                     const bridge::CropRect& crop,
                                                                     const bridge::MattingBackground& background,
                                                                     uint32_t photoWidth, uint32_t photoHeight) {
  return singleModelApi().portraitMattingRenderIdPhotoTileJpegFromRgba(rgba, width, height, kJpegQuality, placement,
                                                                       crop, background, photoWidth, photoHeight,
                                                                       kPrintDpi);
}

QCoro::Task<QString> releaseFaceRestoration() { return singleModelApi().releaseFaceRestoration(); }

QCoro::Task<QString> releasePortraitMatting() { return singleModelApi().releasePortraitMatting(); }

QCoro::Task<QString> releaseSuperResolution() { return singleModelApi().releaseSuperResolution(); }

QCoro::Task<QString> restoreFaceImage(const QString& inputPath, const QString& outputPath, bool onlyCenterFace,
                                      bool pasteByFaceShape, float fidelity) {
  return singleModelApi().restoreFaceImage(inputPath, outputPath, onlyCenterFace, pasteByFaceShape, kJpegQuality,
                                           fidelity);
}

// The caller supplies `maxSide`; `restoreFacePreviewMaxSide` computes a value of this form from
// the photo's size.
QCoro::Task<QByteArray> restoreFacePreview(const QString& imagePath, bool onlyCenterFace, bool pasteByFaceShape,
                                           float fidelity, std::optional<uint32_t> maxSide) {
  return singleModelApi().restoreFacePreview(imagePath, onlyCenterFace, pasteByFaceShape, fidelity, maxSide);
}

EngineStream<bridge::ClusterProgress> superResolveImageWithProgress(const QString& inputPath,
                                                                    const QString& outputPath, uint32_t scale) {
  // Hands out the bare stream, so the order of reading first and taking the result second is left
  // to the caller here.
  return singleModelApi().superResolveImageWithProgress(inputPath, outputPath, scale, kJpegQuality);
}

QCoro::Task<QString> takeSuperResolveImageResult() { return singleModelApi().takeSuperResolveImageResult(); }

QCoro::Task<> warmupPortraitMatting() { return singleModelApi().warmupPortraitMatting(); }

QCoro::Task<QString> superResolve(const QString& inputPath, const QString& outputPath, uint32_t scale,
                                  SuperResolutionProgress onProgress) {
  // The callback is moved through to the coroutine, which keeps it for as long as progress is
  // being read.
  return singleModelApi().superResolve(inputPath, outputPath, scale, kJpegQuality, std::move(onProgress));
}

}  // namespace EngineSingleModel
