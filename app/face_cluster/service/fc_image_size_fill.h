// Fills in the pixel sizes of a project's photos that have none, asking the engine for one photo at a
// time. A photo that is missing or that the engine cannot measure keeps its empty size.
#pragma once

#include <QString>
#include <QStringList>
#include <bridge/records/image_tools.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>

#include "app_export.h"

class ImageRepository;

using FcImageDimensionsRead = std::function<QCoro::Task<bridge::ImageDimensions>(QString path)>;
using FcFileExists = std::function<bool(const QString& path)>;

struct FcSizeFillOutcome {
  bool hadMissingSizes = false;  // the caller then announces the change
  // Photos that exist but whose file the engine refused to read, once per row.
  QStringList unreadablePaths;
};

// Database failures reach the caller.
APP_EXPORT QCoro::Task<FcSizeFillOutcome> fillMissingImageSizes(ImageRepository& images, std::int64_t projectId,
                                                                FcImageDimensionsRead readDimensions,
                                                                FcFileExists fileExists);
