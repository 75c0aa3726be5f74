#include "utils/run_output_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// The same file whether reached through links or relative parts; the path itself when it does not exist yet.
QString identityOf(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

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
  for (const QString& source : sources) taken.insert(identityOf(source));
  const QDir directory(folder);
  QStringList outputs;
  outputs.reserve(sources.size());
  for (const QString& source : sources) {
    const QString fileName = QFileInfo(source).fileName();
    QString candidate = directory.filePath(fileName);
    for (int number = 1; taken.contains(identityOf(candidate)); ++number) {
      candidate = directory.filePath(numberedName(fileName, number));
    }
    taken.insert(identityOf(candidate));
    outputs.append(candidate);
  }
  return outputs;
}
