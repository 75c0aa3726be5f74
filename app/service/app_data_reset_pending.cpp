/*
 * Keeps the list of paths a reset must delete in a JSON file, so that the work survives the end of
 * the process. schedule() writes the file before the deleting starts, and applyIfNeeded() later
 * reads it, deletes each path and removes the file. Both find it through markerPath(), so they
 * must agree on the application support folder.
 */
#include "service/app_data_reset_pending.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"

namespace {

void removeMarker(const QString& marker) { (void)AppFileSystem::current().removeFile(marker); }

// The marker's list, or none (after logging a read or decode failure) when it holds no list.
std::optional<QJsonArray> readMarker(const QString& marker) {
  const AppFsResult<QByteArray> content = AppFileSystem::current().readFile(marker);
  if (!content) {
    qDebug().noquote() << QStringLiteral("读取重置标记失败: ") + content.error().message();
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(*content, &error);
  if (error.error != QJsonParseError::NoError) {
    qDebug().noquote() << QStringLiteral("读取重置标记失败: ") + error.errorString();
    return std::nullopt;
  }
  // Valid JSON of another shape is dropped without a log line; the caller still removes the
  // marker.
  if (!document.isArray()) return std::nullopt;
  return document.array();
}

AppFsResult<void> deleteLeftover(const QString& path) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  switch (fileSystem.entryType(path, false)) {
    case AppEntryType::Missing:
      // A path that is already gone counts as done, which is the usual case when the reset itself
      // managed to delete it.
      return {};
    case AppEntryType::Directory:
      return fileSystem.removeRecursively(path);
    default:
      return fileSystem.removeFile(path);
  }
}

}  // namespace

QString AppDataResetPending::markerPath() {
  const std::expected<QString, QString> folder = AppPlatformPaths::current().applicationSupportFolder();
  if (!folder || folder->isEmpty()) return {};
  return normalizeAppPath(*folder) + u'/' + QLatin1String(kResetMarkerFileName);
}

QCoro::Task<> AppDataResetPending::schedule(QStringList paths) {
  const std::expected<QString, QString> folder = AppPlatformPaths::current().applicationSupportFolder();
  if (!folder) throw AppFileSystemException(folder.error());
  co_await ensureAppDirectory(*folder);
  QJsonArray list;
  QStringList seen;
  for (const QString& path : paths) {
    // Normalising before the duplicate test lets two spellings of one path collapse into one
    // entry.
    const QString normalised = normalizeAppPath(path);
    if (normalised.isEmpty() || seen.contains(normalised)) continue;
    seen.append(normalised);
    list.append(normalised);
  }
  // A failed write becomes an exception, which stops the reset before it has deleted anything. An
  // empty list is written too, as "[]".
  valueOrThrow(AppFileSystem::current().replaceFile(markerPath(), QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

QCoro::Task<> AppDataResetPending::applyIfNeeded() {
  const QString marker = markerPath();
  if (marker.isEmpty() || !AppFileSystem::current().exists(marker)) co_return;
  if (const std::optional<QJsonArray> list = readMarker(marker)) {
    for (const QJsonValue& element : *list) {
      const QString path = normalizeAppPath(element.toVariant().toString());
      if (auto deleted = deleteLeftover(path); !deleted) {
        qDebug().noquote() << QStringLiteral("启动清理残留数据失败: %1 (%2)").arg(path, deleted.error().message());
      }
    }
  }
  // Reached after failed deletions as well, so each listed path gets one attempt here and a
  // stubborn one cannot hold up every later start.
  removeMarker(marker);
}
