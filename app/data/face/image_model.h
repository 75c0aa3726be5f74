// A photo of a face-clustering project: one row of fc_images (the import time is checked, not kept).
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT ImageModel {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString path;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::int64_t> fileSize;
  bool isDeleted = false;

  // Throws RecordError.
  static ImageModel fromMap(const RecordRow& row);
  static ImageModel fromMap(const QVariantMap& map);

  bool operator==(const ImageModel&) const = default;
};
