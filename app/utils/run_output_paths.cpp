#include "utils/run_output_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "utils/resolved_path.h"

namespace {

// "name_n.ext" of "name.ext"; the suffix goes after the whole name when it has no extension.
QString numberedName(const QString& fileName, int number) {
  const QFileInfo info(fileName);
  const QString suffix = info.suffix();
  const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
  const QString numbered = stem + QLatin1Char('_') + QString::number(number);
  return suffix.isEmpty() ? numbered : numbered + QLatin1Char('.') + suffix;
}

}  // namespace

QStringList runOutputPaths(const QString& folder, const QStringList& sources) {
  QSet<QString> taken;
  for (const QString& source : sources) taken.insert(sameFileKey(source));
  const QDir directory(folder);
  QStringList outputs;
  outputs.reserve(sources.size());
  for (const QString& source : sources) {
    const QString fileName = QFileInfo(source).fileName();
    QString candidate = directory.filePath(fileName);
    for (int number = 1; taken.contains(sameFileKey(candidate)); ++number) {
      candidate = directory.filePath(numberedName(fileName, number));
    }
    taken.insert(sameFileKey(candidate));
    outputs.append(candidate);
  }
  return outputs;
}
