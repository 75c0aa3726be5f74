// The generated photos of the single-model tools' window run, drawn for the contract models the model host
// serves, and Pillow's reading of the copies the tools write.
#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>

// Face photos as the generated face detector reads them: a bright red disc on a background whose red is
// low, two faces a photo, at these centres.
inline constexpr QSize kSmFacePhotoSize(1200, 800);
inline constexpr QPoint kSmFaces[] = {{350, 400}, {850, 380}};
inline constexpr int kSmFacePhotoCount = 2;  // "客户_1.png", "客户_2.png"

// Photos to enlarge, "细节_1.png" …: lossless, four colour blocks each, so a pixel of a copy can be traced to
// its source.
inline constexpr QSize kSmEnlargePhotoSize(320, 240);
inline constexpr int kSmEnlargePhotoCount = 3;

// Eye photos: the generated eye-state model calls an eye without green closed, one with green open. First
// the closed ones ("闭眼_1.png" …), then the open ones ("睁眼_3.png" …), numbered on.
inline constexpr int kSmClosedEyePhotos = 2;
inline constexpr int kSmOpenEyePhotos = 1;

struct SmPhotos {
  QString faces;    // the folders of each tool's photos
  QString enlarge;
  QString eyes;
  QString results;  // the folder the exports go into, empty
};

// The four folders made under `root` and the photos written into the first three.
std::expected<SmPhotos, QString> writeSmPhotos(const QString& root);

// The colour of block `block` (0 top left, then by rows) of photo `photo` (from 0) to enlarge.
QColor smEnlargeBlockColour(int photo, int block);

// Sizes of image files as Pillow reads them, one "width height" line each.
std::expected<QStringList, QString> smPillowSizes(const QStringList& files);
