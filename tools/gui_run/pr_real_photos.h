// Real photos for the retouch page, written as a photographer's folder holds them: python3-skimage's and
// facedetect's pictures scaled to several sizes of both shapes, as PNG and JPEG, one of them a 24-megapixel
// JPEG.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>
#include <vector>

struct PrRealPhoto {
  QString name;  // the file's name in the folder
  QSize size;    // its pixels
};

// Writes the photos into `folder` (created when missing); `sourceDir` is the source tree, whose .deps hold
// facedetect's photos.
std::expected<std::vector<PrRealPhoto>, QString> writePrRealPhotos(const QString& folder, const QString& sourceDir);

// Two copies of the JPEG `source` in `folder`: one cut at 60 % of its bytes, as an interrupted copy leaves it,
// and one lacking only its end marker, as some cameras write it; their file names.
struct PrIncompleteJpegs {
  QString cut;
  QString withoutEndMarker;
};
std::expected<PrIncompleteJpegs, QString> writePrIncompleteJpegs(const QString& folder, const QString& source);

// Writes `count` small JPEGs of skimage's camera man into `folder` beside the real photos, so that an import of
// them all is large enough for the page to show its progress; their file names.
std::expected<QStringList, QString> writePrFillerPhotos(const QString& folder, int count);
