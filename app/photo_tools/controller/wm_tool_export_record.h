// The watermark tool's settings and the JSON record the engine reads for every photo, and the choice of an
// output name that never overwrites a file.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"

struct PtWmToolSettings {
  int wmType = 0;    // 0 text, 1 image
  int wmLayout = 0;  // 0 nine-grid, 1 tiled, 2 custom position
  int wmGridIndex = 4;
  int wmOpacity = 50;
  uint32_t wmTextColor = 0xFFFFFFFFu;
  QString wmText;
  std::optional<QString> wmImagePath;
  int fontSizeLogical = 50;
  int imageScalePercent = 100;
  int angleDeg = 0;
  double customNormX = 0.5;
  double customNormY = 0.5;
};

// The thirteen keys in their fixed order: the text only for a text watermark ("" otherwise), the image path
// only for an image watermark (null otherwise), the angle as a real number and the quality always 100.
APP_EXPORT QString buildWmToolExportJson(const PtWmToolSettings& settings);

// dir/name when free, else dir/stem_1.ext … dir/stem_99999.ext, else dir/stem_<nowMs>.ext.
APP_EXPORT QString wmAllocateOutputPath(const QString& dir, const QString& name,
                                        const std::function<bool(const QString&)>& exists, qint64 nowMs);
