/*
 * Forwards each call of the matting interface to the bridge client and hands back the task it
 * gets. Most calls go through a single-model API object built on the process-wide client for that
 * one call; trimming memory, reading image sizes, the layout export and the tile rendering use
 * static functions instead. None of these methods is a coroutine itself, so nothing here waits
 * for, converts or catches a result. The engine library must be initialised before the calls that
 * use singleModelApi.
 */
#include "portrait_matting/service/pm_matting_engine.h"

#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/engine_system_api.h"

namespace {

// Throws EngineStateError before initEngineLib.
EngineSingleModelApi singleModelApi() { return EngineSingleModelApi(engineClient()); }

}  // namespace

// Because this is a plain function, the EngineStateError of a missing client is thrown by the call
// itself, not when the task is awaited. A caller must have the call, and not just the co_await,
// inside its try block. The same holds for the other methods that use singleModelApi.
QCoro::Task<> PmBridgeMattingEngine::warmupPortraitMatting() { return singleModelApi().warmupPortraitMatting(); }

// A call to the engine as a whole, not to the single-model API; releasePortraitMatting is the
// separate call for the matting model.
QCoro::Task<> PmBridgeMattingEngine::trimMemory() { return EngineApi::trimMemory(); }

QCoro::Task<QByteArray> PmBridgeMattingEngine::portraitMattingPreview(QString imagePath, std::uint32_t quality,
                                                                      std::optional<std::uint32_t> maxSide,
                                                                      bridge::MattingBackground background,
                                                                      std::optional<float> edgeAdjust) {
  return singleModelApi().portraitMattingPreview(imagePath, quality, maxSide, background, edgeAdjust);
}

// Works on pixels the caller already holds, so no image path is passed and no edge value either.
QCoro::Task<QByteArray> PmBridgeMattingEngine::portraitMattingCompositePreviewFromRgba(
    QByteArray rgba, std::uint32_t width, std::uint32_t height, bridge::MattingBackground background,
    bridge::SubjectPlacement placement) {
  return singleModelApi().portraitMattingCompositePreviewFromRgba(rgba, width, height, background, placement);
}

// The arguments go on in the order they came in. Both paths are QString, so swapping them would
// still compile.
QCoro::Task<QString> PmBridgeMattingEngine::portraitMattingImage(QString inputPath, QString outputPath,
                                                                 std::uint32_t quality,
                                                                 bridge::MattingBackground background,
                                                                 std::optional<float> edgeAdjust,
                                                                 bridge::SubjectPlacement placement,
                                                                 bridge::CropRect crop,
                                                                 std::optional<std::uint32_t> dpi) {
  return singleModelApi().portraitMattingImage(inputPath, outputPath, quality, background, edgeAdjust, placement,
                                               crop, dpi);
}

QCoro::Task<bridge::ImageDimensions> PmBridgeMattingEngine::getImageDimensions(QString imagePath) {
  return EngineImageTools::getImageDimensions(imagePath);
}

// Takes the static route, so singleModelApi and its early throw are not involved here. The
// background comes after the crop, unlike in portraitMattingImage, where it follows the quality.
QCoro::Task<QString> PmBridgeMattingEngine::portraitMattingLayoutExport(QString inputPath, QString outputPath,
                                                                        std::optional<float> edgeAdjust,
                                                                        bridge::SubjectPlacement placement,
                                                                        bridge::CropRect crop,
                                                                        bridge::MattingBackground background,
                                                                        MattingSheetLayout layout) {
  return EngineSingleModel::portraitMattingLayoutExport(inputPath, outputPath, edgeAdjust, placement, crop,
                                                        background, layout);
}

// Two pairs of sizes of the same type are passed on: first the size of the RGBA buffer, then that
// of the tile. The compiler cannot tell them apart, so their order must be kept.
QCoro::Task<QByteArray> PmBridgeMattingEngine::portraitMattingRenderIdPhotoTileJpegFromRgba(
    QByteArray rgba, std::uint32_t width, std::uint32_t height, bridge::SubjectPlacement placement,
    bridge::CropRect crop, bridge::MattingBackground background, std::uint32_t tileWidth, std::uint32_t tileHeight) {
  return EngineSingleModel::portraitMattingRenderIdPhotoTileJpegFromRgba(rgba, width, height, placement, crop,
                                                                         background, tileWidth, tileHeight);
}

QCoro::Task<QString> PmBridgeMattingEngine::releasePortraitMatting() {
  return singleModelApi().releasePortraitMatting();
}
