#include "service/native/model_file_engine.h"

#include "bridge_client/engine_system_api.h"
#include "service/ai_model/model_bundle_files.h"
#include "utils/app_paths.h"

namespace ModelFileBridge {

QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) {
  return missingFolderModelFiles(std::move(urls), std::move(folderKey));
}

QCoro::Task<QString> resolveModelFile(QString relativePath) {
  return AppPaths::resolveModelFile(std::move(relativePath));
}

QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) {
  // Awaited here: the engine call may hold on to its arguments until it completes.
  auto loading = EngineApi::loadModel(modelId, modelPath, relativePath);
  co_await loading;
}

}  // namespace ModelFileBridge
