/*
 * Passes the inpaint service's calls on to the engine and the model init manager, adding no state
 * of its own. Repairs build a single-model API object per call, while saving a preview and reading
 * dimensions go through static image tools. Pack holds are forwarded to the manager the caller
 * supplied.
 */
#include "inpaint/service/ip_inpaint_engine.h"

#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_single_model_api.h"
#include "service/ai_model/model_bundle_files.h"
#include "service/native/model_init_manager.h"

namespace {

// Throws EngineStateError before initEngineLib.
EngineSingleModelApi singleModelApi() { return EngineSingleModelApi(engineClient()); }

}  // namespace

QCoro::Task<MissingModelFiles> IpBridgeInpaintEngine::missingModelFiles(QStringList urls, QString folderKey) {
  return missingFolderModelFiles(std::move(urls), std::move(folderKey));
}

// The arguments are taken by value, so they live in the coroutine frame until the await ends. A
// missing engine library makes singleModelApi throw inside the coroutine, so the caller gets the
// error when awaiting the task.
QCoro::Task<QByteArray> IpBridgeInpaintEngine::inpaintPreview(QString imagePath,
                                                              std::vector<bridge::InpaintStroke> strokes) {
  EngineSingleModelApi api = singleModelApi();  // outlives the call it makes
  auto previewing = api.inpaintPreview(imagePath, strokes);
  co_return co_await previewing;
}

QCoro::Task<QString> IpBridgeInpaintEngine::inpaintImage(QString inputPath, std::vector<bridge::InpaintStroke> strokes,
                                                         QString outputPath, std::uint32_t quality) {
  // Held in the frame until the await below has finished, as in inpaintPreview.
  EngineSingleModelApi api = singleModelApi();
  auto repairing = api.inpaintImage(inputPath, strokes, outputPath, quality);
  co_return co_await repairing;
}

QCoro::Task<QString> IpBridgeInpaintEngine::savePreviewRgba(QByteArray rgba, std::uint32_t width,
                                                            std::uint32_t height, QString outputPath,
                                                            std::uint32_t quality) {
  auto saving = EngineImageTools::inpaintSavePreviewRgba(rgba, width, height, outputPath, quality);
  co_return co_await saving;
}

QCoro::Task<bridge::ImageDimensions> IpBridgeInpaintEngine::getImageDimensions(QString imagePath) {
  auto reading = EngineImageTools::getImageDimensions(imagePath);
  co_return co_await reading;
}

// The manager is held by plain pointer and not owned, so it must outlive this object.
bool IpModelInitPacks::isPackLoaded(const QString& packName) const { return _models->isPackLoaded(packName); }

// Not a coroutine: the manager's own task is returned, and awaiting it does not touch this object
// again.
QCoro::Task<> IpModelInitPacks::ensurePack(QString packName) { return _models->ensurePack(std::move(packName)); }

QCoro::Task<> IpModelInitPacks::releasePack(QString packName) { return _models->releasePack(std::move(packName)); }
