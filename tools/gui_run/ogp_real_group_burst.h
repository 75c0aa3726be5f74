// A burst of group photos made from real portraits shipped with Debian (the astronaut and the cameraman of
// python3-skimage, Grace Hopper of facedetect): the three stand side by side before a plain wall, and the
// burst holds three shots of different sizes and shapes: the whole group with Grace Hopper in shadow, a tall
// crop of her alone moved a little and enlarged (a PNG keeping a camera's EXIF block with its JPEG
// thumbnail), and the whole group moved and enlarged past the preview's
// size limit. Where each face lies on each shot is known from the portraits, so what the app draws can be
// checked against it.
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>
#include <vector>

struct OgpRealGroupShot {
  QString path;
  QSize size;
  std::vector<QRectF> faces;  // in the shot's pixels
  int shadedFace = -1;        // the index in `faces` of the face in shadow, or -1
  int shutFace = -1;          // the index in `faces` of the face with its eyes painted shut, or -1
};

// The portraits the group is made of, by their paths on this machine.
QStringList ogpRealGroupPortraits(const QString& sourceDir);

// Writes the burst into `folder` (created when missing).
std::expected<std::vector<OgpRealGroupShot>, QString> writeOgpRealGroupBurst(const QString& folder,
                                                                             const QStringList& portraits);
// A burst of one framing as a camera shoots it: three shots of the whole group at one size, the group moved a
// little between them, Grace Hopper's eyes painted shut on the first ("连拍_1.jpg").
std::expected<std::vector<OgpRealGroupShot>, QString> writeOgpShutEyeBurst(const QString& folder,
                                                                           const QStringList& portraits);
