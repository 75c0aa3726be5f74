/*
 * Keeps one JSON object under a single settings key, with project ids as decimal text for its
 * keys.
 */
#include "optimal_group_photo/data/ogp_export_folder_memory.h"

#include <QFileInfo>
#include <QJsonObject>

#include "utils/app_key_value_store.h"

namespace {

QJsonObject keptFolders(const AppKeyValueStore& settings) {
  const std::optional<QJsonValue> stored = settings.read(QLatin1String(kOgpExportFoldersKey));
  // A missing or non-object value reads as an empty map.
  return stored && stored->isObject() ? stored->toObject() : QJsonObject();
}

}  // namespace

std::optional<QString> ogpRememberedExportFolder(const AppKeyValueStore& settings, std::int64_t projectId) {
  const QString folder = keptFolders(settings).value(QString::number(projectId)).toString();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return std::nullopt;
  return folder;
}

void ogpRememberExportFolder(AppKeyValueStore& settings, std::int64_t projectId, const QString& folder) {
  if (folder.trimmed().isEmpty()) return;
  // The write replaces the whole object, so starting from the kept one preserves the other
  // projects' folders.
  QJsonObject folders = keptFolders(settings);
  folders.insert(QString::number(projectId), folder);
  settings.write(QLatin1String(kOgpExportFoldersKey), folders);
}
