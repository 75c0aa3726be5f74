// The group-photo preview and packed export results the engine holds are either a packed RGBA image or the
// marker text of a failure; this tells them apart.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "app_export.h"

// The bytes as they are, unless their first 256 bytes, read as UTF-8 with malformed sequences replaced, start
// with "__vx_ogp_preview_error__" and a line feed: then the text after them is raised as EngineCallException.
APP_EXPORT QByteArray ogpPackedOrPreviewError(const std::vector<uint8_t>& bytes);
