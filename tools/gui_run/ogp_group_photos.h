// Group photos the app's generated stand-in face models read as the same two people on every photo. Their
// detector reports a face where red is bright and their recogniser tells faces apart by the colour around
// them, so each person is an 8 × 8 red spot on a band of its own colour: two bands side by side, one per
// person, the spot moved a little from photo to photo. At the detector's own input size (640 × 480) no
// scaling shrinks the spots.
//
// One face has its eyes closed: the stand-in eye classifier reads an eye as open where its crop is green, so
// on the first photo the first person's two eye squares, above the spot where the eye check looks, lack green.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>

inline constexpr int kOgpGroupPhotoPersons = 2;
// The photo (its index in the written order) and the person (its band, counted from the left) whose eyes
// are closed.
inline constexpr int kOgpClosedEyePhoto = 0;
inline constexpr int kOgpClosedEyePerson = 0;

// The size of every photo.
QSize ogpGroupPhotoSize();

// The file name of photo `photo` (counted from 0): "合影_<photo + 1>.png".
QString ogpGroupPhotoName(int photo);

// Writes `count` photos named as above into `folder` (created when missing); their paths, in order.
std::expected<QStringList, QString> writeOgpGroupPhotos(const QString& folder, int count);
