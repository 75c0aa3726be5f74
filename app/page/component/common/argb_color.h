// A colour as the 32-bit ARGB integer the watermark settings store: alpha in the top byte, then red, green
// and blue, each channel's fraction × 255 rounded and kept within 0..255.
#pragma once

#include <QColor>

#include <cstdint>

#include "app_export.h"

APP_EXPORT std::uint32_t colorToArgb(const QColor& colour);
APP_EXPORT QColor argbToColor(std::int64_t argb);
