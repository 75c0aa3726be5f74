// What a photo view needs to draw a pick watermark: the eight watermark settings of a project or preset, as
// the engine reads them for the browser's thumbnails, so both sides draw the same mark.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "page/component/common/image_fit.h"

struct APP_EXPORT PpWatermarkVisualConfig {
  std::int64_t wmEnabled = 0;
  std::int64_t wmType = 0;     // 1 image, any other value text
  std::int64_t wmLayout = 0;   // 1 tiled, any other value nine-grid
  std::int64_t wmGridIndex = 4;
  std::int64_t wmOpacity = 30;  // percent
  std::optional<QString> wmText;
  std::int64_t wmTextColor = 0xFFFFFFFF;  // ARGB
  std::optional<QString> wmImageFile;

  bool isImage() const { return wmType == 1; }
  bool isTiled() const { return wmLayout == 1; }
  // The opacity as a fraction, kept to 0 … 1.
  double opacity() const;
  bool operator==(const PpWatermarkVisualConfig&) const = default;
};

// The edge or corner of a nine-grid cell: −1 left or top, 0 centre, 1 right or bottom; the index kept to 0 … 8.
struct PpGridAlignment {
  int horizontal = 0;
  int vertical = 0;
  bool operator==(const PpGridAlignment&) const = default;
};
APP_EXPORT PpGridAlignment ppWatermarkGridAlignment(std::int64_t cellIndex);

// Where a picture of `picture` size is shown in a box under `fit`; the whole box when a side is not above 0.
APP_EXPORT QRectF ppWatermarkImageRect(QSizeF box, QSizeF picture, ImageFit fit);
