// What the pick page's controller asks of the rest of the app: photo sizes from the engine, the optional
// pre-retouch with a portrait-retouch preset, and the notices that keep the browsers picking in step.
#pragma once

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

#include "app_export.h"

class APP_EXPORT PpPhotoSizes {
 public:
  virtual ~PpPhotoSizes();
  // The pixel size; none when the engine is not ready or cannot read the file.
  virtual QCoro::Task<std::optional<QSize>> pixelSize(QString path) = 0;
};

class APP_EXPORT PpPreRetouch {
 public:
  virtual ~PpPreRetouch();
  virtual QCoro::Task<bool> presetExists(std::int64_t presetId) = 0;
  // Writes the retouched photo as a JPEG at outputPath; throws with the reason on failure.
  virtual QCoro::Task<> retouch(QString inputPath, QString outputPath, std::int64_t presetId) = 0;
};

class APP_EXPORT PpPickServerNotices {
 public:
  virtual ~PpPickServerNotices();
  virtual void afterImageChange(std::int64_t projectId, std::int64_t photoId) = 0;
  virtual void afterProjectStructureChange(std::int64_t projectId) = 0;
};
