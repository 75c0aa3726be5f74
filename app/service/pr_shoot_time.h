// When a photo was taken: its EXIF date (DateTimeOriginal, else DateTimeDigitized, else the image's
// DateTime) in local time, else the file's modification time, else 0. Reads the whole file: run it off the
// interface thread.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

APP_EXPORT std::int64_t resolveShootTimeMs(const QString& path);
// "YYYY:MM:DD HH:MM:SS" (trailing text allowed) in local time, fields out of range carried over as the
// calendar does; none for an empty or other text.
APP_EXPORT std::optional<std::int64_t> parseExifAsciiDateTime(const std::string& text);
