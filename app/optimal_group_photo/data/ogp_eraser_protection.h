// The regions of a photo that the eraser leaves alone, in the photo's preview content pixels.
#pragma once

#include <QRectF>

#include <cstdint>

#include "app_export.h"

enum class OgpEraserProtectionShape { rect, ellipse };

struct APP_EXPORT OgpEraserProtectionRegion {
  std::int64_t id = 0;
  OgpEraserProtectionShape shape = OgpEraserProtectionShape::rect;
  QRectF rect;  // preview content pixels
  bool operator==(const OgpEraserProtectionRegion&) const = default;
};
