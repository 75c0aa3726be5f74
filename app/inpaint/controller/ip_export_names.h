// The output files of one export of repaired photos. The export writes JPEG data, so every file is named as
// a JPEG; a name already given in this export takes the photo's id in front ("42_IMG_1.jpg"), and a name that
// is still taken, or that would land on one of the source photos, takes "_1", "_2" … before the extension.
// No two photos of one export share a file and no source is ever overwritten.
#pragma once

#include <QSet>
#include <QString>

#include <cstdint>

#include "app_export.h"

class APP_EXPORT IpExportNames {
 public:
  // `sourcePaths`: the photos that must never be written over.
  IpExportNames(QString exportDir, const QStringList& sourcePaths);

  // The output path of the photo, now taken.
  QString take(std::int64_t imageId, const QString& sourcePath);

 private:
  bool isTaken(const QString& fileName) const;

  QString _exportDir;
  QSet<QString> _sources;  // keyed by sameFileKey: links and ".." resolved
  QSet<QString> _used;     // file names given in this export
};
