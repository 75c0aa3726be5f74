// Every EXIF tag of an image file, keyed "<directory> <tag>" (Image, EXIF, GPS, Interoperability, Thumbnail,
// MakerNote) or "JPEGThumbnail" / "TIFFThumbnail" for the embedded thumbnail, with each value's printable text.
#pragma once

#include <QString>

#include <expected>
#include <map>

#include "app_export.h"

// Key to printable value, in code-unit order of the keys.
using PtExifTags = std::map<QString, QString>;

// Empty for a file without EXIF; the reader's text when the file cannot be read.
APP_EXPORT std::expected<PtExifTags, QString> ptReadExifTags(const QString& path);
// The viewer's directory name for one of the reader's tag groups.
APP_EXPORT QString ptExifDirectoryName(const QString& groupName);
// The viewer's tag name for one of the reader's tag names.
APP_EXPORT QString ptExifTagName(const QString& readerTagName);
