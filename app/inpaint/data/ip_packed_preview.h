// The repaired preview as the engine hands it over: width and height as unsigned 32-bit little-endian
// numbers, then exactly width × height × 4 bytes of RGBA.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

#include "app_export.h"

struct IpPackedPreview {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  QByteArray rgba{};
};

// None for a buffer shorter than its header, a side of 0, or a pixel part of another length.
APP_EXPORT std::optional<IpPackedPreview> parseIpPackedPreview(const QByteArray& bytes);
