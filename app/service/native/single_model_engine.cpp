/*
 * Forwards face restoration and super resolution calls to the engine's bridge client, and drives
 * the model-file checks and loads that its services share. The bridge methods add no state:
 * arguments go straight through, and the text or bytes the engine answers come back as they are.
 * The two free functions take any ModelFileEngine and await one call at a time, so order is kept
 * and an exception ends the run.
 */
#include "service/native/single_model_engine.h"

#include <utility>

QCoro::Task<QByteArray> SingleModelBridgeEngine::restoreFacePreview(QString imagePath, bool onlyCenterFace,
                                                                    bool pasteByFaceShape, float fidelity,
                                                                    std::optional<uint32_t> maxSide) {
  // Awaiting here instead of returning the task keeps the parameters alive in this coroutine's
  // frame until the engine has answered.
  auto restoring = EngineSingleModel::restoreFacePreview(imagePath, onlyCenterFace, pasteByFaceShape, fidelity, maxSide);
  co_return co_await restoring;
}

QCoro::Task<QString> SingleModelBridgeEngine::restoreFaceImage(QString inputPath, QString outputPath,
                                                               bool onlyCenterFace, bool pasteByFaceShape,
                                                               float fidelity) {
  auto restoring =
      EngineSingleModel::restoreFaceImage(inputPath, outputPath, onlyCenterFace, pasteByFaceShape, fidelity);
  co_return co_await restoring;
}

QCoro::Task<QString> SingleModelBridgeEngine::releaseFaceRestoration() {
  return EngineSingleModel::releaseFaceRestoration();
}

QCoro::Task<> SingleModelBridgeEngine::superResolveImageWithProgress(QString inputPath, QString outputPath,
                                                                     uint32_t scale,
                                                                     SuperResolutionProgress onProgress,
                                                                     std::shared_ptr<EngineStreamStop> stop) {
  // Completion only means the progress stream has been read; the outcome text needs a separate
  // takeSuperResolveImageResult call.
  auto reading = readSuperResolutionProgress(EngineSingleModel::superResolveImageWithProgress(inputPath, outputPath, scale),
                                             std::move(onProgress), std::move(stop));
  co_await reading;
}

QCoro::Task<QString> SingleModelBridgeEngine::takeSuperResolveImageResult() {
  return EngineSingleModel::takeSuperResolveImageResult();
}

QCoro::Task<QString> SingleModelBridgeEngine::releaseSuperResolution() {
  return EngineSingleModel::releaseSuperResolution();
}

SingleModelEngine& processSingleModelEngine() {
  static SingleModelBridgeEngine engine;
  return engine;
}

QCoro::Task<ModelCheckResult> checkModelFolders(ModelFileEngine& engine, QList<ModelFolderUrls> folders) {
  MissingModelFiles missing;
  // The loop's references point into the coroutine's own copy of the list, so they survive each
  // suspension; the engine is only referenced and must outlive the task.
  for (const ModelFolderUrls& folder : folders) {
    auto checking = engine.missingModelFiles(folder.urls, folder.folder);
    const MissingModelFiles folderMissing = co_await checking;
    missing.merge(folderMissing);
  }
  ModelCheckResult result{.missingFiles = std::move(missing)};
  co_return result;
}

QCoro::Task<> loadModelFiles(ModelFileEngine& engine, QList<SingleModelFile> files) {
  for (const SingleModelFile& file : files) {
    const QString relative = QString::fromLatin1(file.relativePath);
    auto resolving = engine.resolveModelFile(relative);
    const QString path = co_await resolving;
    // The load gets both the resolved path and the relative one, so the resolve has to finish
    // first.
    auto loading = engine.loadModel(QString::fromLatin1(file.modelId), path, relative);
    co_await loading;
  }
}
