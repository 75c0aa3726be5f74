// A JPEG's embedded ICC profile, so pictures decoded in the app show the colours the engine renders and
// exports, which converts every photo to sRGB.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

#include "app_export.h"

// The profile joined from the APP2 "ICC_PROFILE" chunks before the first scan; none when the chunks are
// missing, incomplete or out of order.
APP_EXPORT std::optional<QByteArray> jpegEmbeddedProfile(const QByteArray& jpeg);

// The picture in sRGB: converted from `profile` when that is a profile Qt reads and not sRGB already, else
// as it is (a broken profile shows the file's values rather than no picture).
APP_EXPORT QImage convertedToSrgb(QImage image, const QByteArray& profile);
