// The preview buffer the engine answers with: u32 width, u32 height (little-endian), then width × height × 4
// bytes of RGBA, rows top to bottom.
#pragma once

#include <QByteArray>

#include <optional>

#include "app_export.h"

struct PmPreviewPixels {
  int width = 0;
  int height = 0;
  QByteArray rgba;  // a copy of its own
};

// None unless both sizes are above 0 and the length is exactly width × height × 4 + 8.
APP_EXPORT std::optional<PmPreviewPixels> pmParsePreviewBytes(const QByteArray& bytes);
APP_EXPORT QByteArray pmPreviewBytes(const PmPreviewPixels& pixels);
