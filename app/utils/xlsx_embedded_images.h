// Pictures embedded in an .xlsx package, by the worksheet row they are anchored in.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>

#include "app_export.h"

// Worksheet row number (from 1: the anchor's starting row + 1) to the bytes of the first picture anchored
// in that row, over every drawing part xl/drawings/drawing<n>.xml. Never fails: what cannot be read (not a
// ZIP archive, a missing or malformed part, an anchor without a row or picture) is left out of the map.
APP_EXPORT std::map<int, QByteArray> readEmbeddedImagesByExcelRow(const QByteArray& bytes);
// ".jpg" for bytes starting with FF D8, else ".png".
APP_EXPORT QString imageExtensionFromMagic(const QByteArray& bytes);
