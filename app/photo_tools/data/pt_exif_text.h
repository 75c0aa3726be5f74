// The EXIF viewer's clipboard text: one line per tag, "key<TAB>description<TAB>value".
#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "app_export.h"

// Key and printable value, in the viewer's order.
using PtExifEntries = std::vector<std::pair<QString, QString>>;

inline constexpr int kPtExifTableValueLimit = 1200;
inline constexpr int kPtExifClipboardValueLimit = 100000;

// Each value whole up to 100000 characters, else cut with a note of its length.
APP_EXPORT QString ptExifClipboardText(const PtExifEntries& entries);
