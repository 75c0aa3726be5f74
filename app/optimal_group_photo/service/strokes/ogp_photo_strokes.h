// The committed strokes of a photo drawn into the photo at its own pixels, the way the preview draws them: the
// strokes, recorded in the preview's content space, are scaled to the photo and rendered by
// ogpRenderCommittedStrokes, whose picture is laid over the photo. Bake and export draw through here.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <expected>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"

struct APP_EXPORT OgpPhotoStrokesJob {
  // What clone and blur strokes read: the photo as composed, face replacements included.
  QImage photo;
  // What the eraser brings back; drawn stretched onto the photo when its size differs.
  QImage workingBase;
  std::vector<OgpRetouchStroke> strokes;
  OgpProtectionCopies protections;
  // The preview content size the strokes were drawn in; a side not above 0 leaves that axis unscaled.
  QSizeF strokeSpace;
};

// The strokes moved from the stroke space onto a content of `photo` pixels: points and source points by
// each axis's factor, radii by the mean of the two.
APP_EXPORT std::vector<OgpRetouchStroke> ogpScaleStrokes(const std::vector<OgpRetouchStroke>& strokes,
                                                         QSizeF strokeSpace, QSizeF photo);
// The photo with the strokes drawn in, as RGB32; the photo itself when nothing draws.
APP_EXPORT QImage ogpDrawStrokesOnPhoto(const OgpPhotoStrokesJob& job);
// A photo's pixels as RGBA bytes, row after row without padding.
struct APP_EXPORT OgpStrokedPixels {
  QByteArray rgba;
  QSize size;
};
// The photo at `path` (its EXIF orientation applied) with the strokes drawn in; the working base is read only
// when an eraser stroke needs it. The failure's text when a file cannot be read.
APP_EXPORT std::expected<OgpStrokedPixels, QString> ogpReadPhotoWithStrokes(
    const QString& path, const QString& workingBasePath, const std::vector<OgpRetouchStroke>& strokes,
    QSizeF strokeSpace);
