// The baked working base of a photo: one row of ogp_baked_images.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT OgpBakedImageModel {
  std::int64_t id = 0;
  std::int64_t imageId = 0;
  QString path;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::int64_t> fileSize;
  std::int64_t bakedAt = 0;

  // Throws RecordError.
  static OgpBakedImageModel fromMap(const RecordRow& row);

  bool operator==(const OgpBakedImageModel&) const = default;
};
