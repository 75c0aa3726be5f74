// The committed strokes of a photo drawn into the photo at its own pixels, the way the preview draws them: the
// strokes, recorded in the preview's content space, are scaled to the photo and rendered by
// ogpRenderCommittedStrokes, whose picture is laid over the photo. Bake and export draw through here.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <expected>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

// A photo's pixels as RGBA8888: four bytes a pixel keep every row 32-bit aligned, so the rows follow each other
// without padding.
struct APP_EXPORT OgpStrokedPixels {
  QImage image;

  // The pixels, row after row; valid while `image` lives and stays unchanged.
  QByteArray rgba() const {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  }
};

// The photo at `path` (its EXIF orientation applied) with the strokes, drawn in the preview content size
// `strokeSpace` (a side not above 0 leaves that axis unscaled), drawn in. Clone and blur strokes read the photo
// itself; the eraser brings back the working base, stretched onto the photo when its size differs, which is read
// only when an eraser stroke needs it. The failure's text when a file cannot be read.
APP_EXPORT std::expected<OgpStrokedPixels, QString> ogpReadPhotoWithStrokes(
    const QString& path, const QString& workingBasePath, const std::vector<OgpRetouchStroke>& strokes,
    QSizeF strokeSpace);
