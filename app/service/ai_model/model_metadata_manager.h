// Keeps "model_metadata.json" in the downloaded-models folder (R/vexilo_ai/model). Reading never fails (a
// missing or broken file is empty metadata) and writing never fails (errors are logged and dropped), so
// a bad file only means that downloaded models are fetched again.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "service/ai_model/model_metadata.h"

class APP_EXPORT ModelMetadataManager {
 public:
  // The one shared instance, created on first use (the model-file check uses it too).
  static ModelMetadataManager& instance();

  QCoro::Task<ModelMetadata> load();
  QCoro::Task<> save(ModelMetadata metadata);
  // Records a size; a size below 1 removes the key instead.
  QCoro::Task<> updateFileSize(QString relativePath, qint64 size);
  QCoro::Task<> removeFileSize(QString relativePath);

 private:
  ModelMetadataManager() = default;

  static QCoro::Task<QString> metadataPath();
  // Each step below runs without yielding, so concurrent updates on the UI thread never lose one another.
  static ModelMetadata loadFrom(const QString& path);
  static void saveTo(const QString& path, const ModelMetadata& metadata);
  // Sizes keyed by a full download URL move to their relative path; a relative key already present wins.
  static ModelMetadata migrateUrlKeysIfNeeded(const QString& path, ModelMetadata loaded);
};
