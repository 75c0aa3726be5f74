/*
 * Decides which model files still need a download by asking the embedded bundle as well as the
 * disk. The bundle is opened before each round of questions, and files are looked up by their
 * relative model path, not by URL.
 */
#include "service/ai_model/model_bundle_files.h"

#include "service/ai_model/model_file_check.h"
#include "service/ai_model/models.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"

namespace {

constexpr char kSceneModelPath[] = "dinov2/dinov2_vits14_fp16.onnx";

}  // namespace

QCoro::Task<MissingModelFiles> subtractEmbeddedSatisfied(MissingModelFiles missing, ModelBundleClient& bundle) {
  if (missing.isEmpty()) co_return missing;
  // Must finish before the first embeddedModelExists call, which asks the opened bundle.
  co_await bundle.initEmbeddedBundle(AppPaths::getVxaiBinPath());
  MissingModelFiles remaining;
  for (const MissingModelFile& entry : missing) {
    const QString relativePath = Models::relativePathOfUrl(entry.url);
    // The empty check comes first, so an entry without a relative path is kept without a question
    // to the bundle.
    if (!relativePath.isEmpty() && co_await bundle.embeddedModelExists(relativePath)) continue;
    remaining.insert(entry.url, entry.destinationPath);
  }
  co_return remaining;
}

QCoro::Task<bool> isModelFileResolvable(ModelBundleClient& bundle) {
  const QString relativePath = QString::fromLatin1(kSceneModelPath);
  co_await bundle.initEmbeddedBundle(AppPaths::getVxaiBinPath());
  // The bundle has priority; the disk path is resolved only when the bundle lacks the model.
  if (co_await bundle.embeddedModelExists(relativePath)) co_return true;
  co_return AppFileSystem::current().isFile(co_await AppPaths::resolveModelFile(relativePath));
}

QCoro::Task<MissingModelFiles> missingFolderModelFiles(QStringList urls, QString folderName) {
  auto checking = checkModelFiles(std::move(urls), std::move(folderName));
  MissingModelFiles missing = co_await checking;
  // Uses the default engine bundle, and only files the disk check reported reach it.
  auto subtracting = subtractEmbeddedSatisfied(std::move(missing));
  co_return co_await subtracting;
}
