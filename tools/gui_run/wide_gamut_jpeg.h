// A photo re-encoded in a wide-gamut space with that space's profile embedded, as a camera set to Adobe RGB
// or a raw converter writing ProPhoto leaves it; ImageMagick converts through LittleCMS.
#pragma once

#include <QColorSpace>
#include <QString>

#include <expected>

// Converts the sRGB picture at `path` into `space` and writes it back as a JPEG carrying the profile.
std::expected<void, QString> reencodeInWideGamut(const QString& path, QColorSpace::NamedColorSpace space);
