// Chinese texts of EXIF values that stand for a choice (modes, references, units) rather than a measure, by the
// viewer's tag names; the flash value is read bit by bit.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

// The text of a numeric value of the tag; none when the tag is not a choice or the number is not one of its codes.
APP_EXPORT std::optional<QString> zhExifChoiceText(const QString& tagName, int64_t code);
// The text of a GPS reference letter ("N", "E", "K", "T", ...) of the tag; none for other tags and letters.
APP_EXPORT std::optional<QString> zhExifReferenceText(const QString& tagName, const QString& letter);
// The flash value decoded from its bits: whether it fired, the return light, the mode, the function and red-eye.
APP_EXPORT QString zhExifFlashText(int64_t flash);
