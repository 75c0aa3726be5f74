/*
 * Chooses the output path for each photo of one export. take() builds a name from the source's
 * stem, changes it until neither a name given before nor a source photo stands in the way, and
 * records it. Files already in the export folder do not count as taken.
 */
#include "inpaint/controller/ip_export_names.h"

#include <QDir>
#include <QFileInfo>

#include "utils/resolved_path.h"

namespace {

bool isJpegSuffix(const QString& suffix) {
  return suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
         suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
}

}  // namespace

IpExportNames::IpExportNames(QString exportDir, const QStringList& sourcePaths) : _exportDir(std::move(exportDir)) {
  for (const QString& source : sourcePaths) _sources.insert(sameFileKey(source));
}

bool IpExportNames::isTaken(const QString& fileName) const {
  return _used.contains(fileName) || _sources.contains(sameFileKey(QDir(_exportDir).filePath(fileName)));
}

QString IpExportNames::take(std::int64_t imageId, const QString& sourcePath) {
  const QFileInfo source(sourcePath);
  // The stem is everything before the last dot, so "a.b.png" keeps "a.b".
  const QString fileName = source.fileName();
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? fileName.left(dot) : fileName;
  const QString suffix = dot > 0 ? fileName.mid(dot + 1) : QString();
  // A JPEG extension keeps its spelling: "a.JPG" stays, while "a.png" becomes "a.jpg".
  const QString extension = isJpegSuffix(suffix) ? QStringLiteral(".") + suffix : QStringLiteral(".jpg");

  QString base = stem;
  QString name = base + extension;
  // Once "a.jpg" is given, a second "a.png" with id 42 becomes "42_a.jpg". A clash with a source
  // photo alone skips this step and only gets a number.
  if (_used.contains(name)) {
    base = QStringLiteral("%1_%2").arg(imageId).arg(stem);
    name = base + extension;
  }
  for (int counter = 1; isTaken(name); ++counter) name = QStringLiteral("%1_%2%3").arg(base).arg(counter).arg(extension);
  _used.insert(name);
  return QDir(_exportDir).filePath(name);
}
