// Group photos the app's generated stand-in face models read as the same two people on every photo. Their
// detector reports a face where red is bright and their recogniser tells faces apart by the colour around
// them, so each person is an 8 × 8 red spot on a band of its own colour: two bands side by side, one per
// person, the spot moved a little from photo to photo. At the detector's own input size (640 × 480) no
// scaling shrinks the spots.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>

inline constexpr int kOgpGroupPhotoPersons = 2;

// The size of every photo.
QSize ogpGroupPhotoSize();

// Writes `count` photos as "合影_<n>.png" into `folder` (created when missing); their paths, in order.
std::expected<QStringList, QString> writeOgpGroupPhotos(const QString& folder, int count);
