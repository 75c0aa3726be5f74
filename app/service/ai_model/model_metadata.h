// The expected sizes of downloaded model files, keyed by relative model path: the content of
// "model_metadata.json" ({"fileSizes": {"antelopev2/glintr100_fp16.onnx": 1234, ...}}).
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <expected>

#include "app_export.h"

struct APP_EXPORT ModelMetadata {
  QMap<QString, qint64> fileSizes;

  // Fails when a size is not an integer or "fileSizes" is not an object; a missing member is empty.
  static std::expected<ModelMetadata, QString> fromJson(const QJsonObject& json);
  QJsonObject toJson() const;

  friend bool operator==(const ModelMetadata&, const ModelMetadata&) = default;
};
