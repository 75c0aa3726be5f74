// The previews of the retouch sessions as they come from the engine: u32 width, u32 height, both
// little-endian, then width × height × 4 bytes of RGBA, rows from the top, no padding.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

#include "app_export.h"

// The preview as an RGBA image, or none when the buffer is shorter than its sizes, has a size of 0 or
// carries bytes beyond its pixels; the live preview then keeps the frame it shows.
APP_EXPORT std::optional<QImage> decodeRetouchPreviewBuffer(const QByteArray& buffer);
// The same for readers that accept bytes beyond the pixels and ignore them (the best-group preview).
APP_EXPORT std::optional<QImage> decodePreviewBufferIgnoringTail(const QByteArray& buffer);
