// The model-file calls every engine-backed tool service makes: which files of a model folder are still missing,
// where a relative model path lies, and the load of a model into the engine. Tests script them; the app goes
// through the bridge with ModelFilesOnBridge.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <utility>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

class APP_EXPORT ModelFileEngine {
 public:
  virtual ~ModelFileEngine() = default;

  // The files of the model folder still to download, without those the embedded bundle provides.
  virtual QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) = 0;
  // The installed copy of a relative model path, else its downloaded path.
  virtual QCoro::Task<QString> resolveModelFile(QString relativePath) = 0;
  virtual QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) = 0;
};

// The same calls on the process-wide bridge client and the app's model folders.
namespace ModelFileBridge {
APP_EXPORT QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey);
APP_EXPORT QCoro::Task<QString> resolveModelFile(QString relativePath);
APP_EXPORT QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath);
}  // namespace ModelFileBridge

// An engine interface derived from ModelFileEngine with its model-file calls on the bridge.
template <class Interface>
class ModelFilesOnBridge : public Interface {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) override {
    return ModelFileBridge::missingModelFiles(std::move(urls), std::move(folderKey));
  }
  QCoro::Task<QString> resolveModelFile(QString relativePath) override {
    return ModelFileBridge::resolveModelFile(std::move(relativePath));
  }
  QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) override {
    return ModelFileBridge::loadModel(std::move(modelId), std::move(modelPath), std::move(relativePath));
  }
};
