/*
 * Deletes the app's data folders and settings files while reporting progress. reset() runs in a
 * fixed order: release the stores, collect the paths, write the pending marker, count the items,
 * then delete them. Counting and deleting walk the folders separately, and both must count items
 * the same way for the progress to come out right. A failed deletion is logged and still counts as
 * an item gone through, since the marker leaves it for the next start.
 */
#include "service/app_data_reset_service.h"

#include <QDebug>

#include <algorithm>
#include <functional>
#include <vector>

#include "data/app_storage.h"
#include "service/app_data_reset_pending.h"
#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"
#include "utils/safe_directory_walk.h"

namespace {

void appendOnce(QStringList& list, const QString& path) {
  const QString normalised = normalizeAppPath(path);
  if (!normalised.isEmpty() && !list.contains(normalised)) list.append(normalised);
}

QString inFolder(const QString& folder, const QString& name) { return folder + u'/' + name; }

// The store files in the folders: per folder the ".gs" files before the ".bak" files, and for each the
// folder itself before its data folder.
QStringList existingStoreFiles(const QStringList& folders) {
  const AppFileSystem& fileSystem = AppFileSystem::current();
  QStringList files;
  for (const QString& folder : folders) {
    // For one folder the order is folder/x.gs, folder/data/x.gs, folder/x.bak, folder/data/x.bak,
    // where "data" stands for the data folder and "x" for the container name.
    for (const char* suffix : {".gs", ".bak"}) {
      const QString name = QLatin1String(kAppStorageContainer) + QLatin1String(suffix);
      for (const QString& place : {folder, inFolder(folder, QLatin1String(kAppDataFolderName))}) {
        if (fileSystem.isFile(inFolder(place, name))) appendOnce(files, inFolder(place, name));
      }
    }
  }
  return files;
}

QCoro::Task<std::vector<QString>> entriesBelow(QString folder) {
  // The walk is finished before the caller deletes anything, so the tree does not change under it.
  std::vector<QString> paths;
  auto walk = safeDirectoryEntities(folder);
  for (auto it = co_await walk.begin(), end = walk.end(); it != end; co_await ++it) paths.push_back((*it).path);
  co_return paths;
}

AppFsResult<void> deleteEntry(const QString& path) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  switch (fileSystem.entryType(path, false)) {
    // Store files inside a data folder are collected twice, once with the folder and once by name.
    // By their second turn they are normally gone, and that is no failure.
    case AppEntryType::Missing:
      return {};
    case AppEntryType::Directory:
      return fileSystem.removeRecursively(path);
    default:
      return fileSystem.removeFile(path);
  }
}

void logSkipped(const char* what, const QString& path, const AppFsError& error) {
  qDebug().noquote() << QStringLiteral("%1%2 (%3)").arg(QString::fromUtf8(what), path, error.message());
}

}  // namespace

AppDataResetService::AppDataResetService(Release releaseDatabase, Release releaseStorage)
    : _releaseDatabase(std::move(releaseDatabase)), _releaseStorage(std::move(releaseStorage)) {}

AppDataResetService::Release AppDataResetService::defaultStorageRelease() { return [] { return releaseAppStorageForReset(); }; }

QCoro::Task<> AppDataResetService::reset(Progress progress) {
  progress(0.02, QStringLiteral("正在关闭本地连接…"));
  // Both stores are let go before the scan; an exception from either ends the reset before the
  // marker is written.
  co_await _releaseDatabase();
  co_await _releaseStorage();
  // Without this, collect() could be given the remembered documents path instead of finding the
  // root afresh.
  resetAppDocumentsPathCache();
  progress(0.06, QStringLiteral("正在扫描待删除数据…"));

  const Collected collected = co_await collect();
  // Must come before the first deletion: if the process dies halfway, the marker already names
  // everything that is left.
  co_await AppDataResetPending::schedule(collected.dataFolders + collected.storeFiles);
  const int total = std::max(1, co_await countItems(collected));
  if (collected.dataFolders.isEmpty() && collected.storeFiles.isEmpty()) {
    progress(1.0, QStringLiteral("没有需要清理的本地数据"));
    co_return;
  }

  int done = 0;
  // A std::function, not a bare lambda: the coroutine frame keeps it (GCC's -Wsubobject-linkage in unity batches).
  const std::function<void(const QString&)> itemDone = [&](const QString& message) {
    ++done;
    // With 9 items, the third gives 0.08 + 0.9 * 3 / 9 = 0.38 and the last 0.98. The cap of 0.99
    // matters when files appear after the count, and it keeps 1.0 for the final message.
    progress(std::min(0.99, std::max(0.08, 0.08 + 0.9 * done / total)), message);
  };
  for (const QString& folder : collected.dataFolders) co_await deleteDataFolder(folder, itemDone);
  for (const QString& file : collected.storeFiles) {
    if (auto deleted = deleteEntry(file); !deleted) logSkipped("重置：配置暂无法删除 ", file, deleted.error());
    itemDone(QStringLiteral("正在清理本地配置…"));
  }
  progress(1.0, QStringLiteral("重置完成，请重启应用"));
}

QCoro::Task<AppDataResetService::Collected> AppDataResetService::collect() {
  QStringList roots = co_await listAppDataRootCandidates();
  // Finding the root afresh creates the data folder in the first writable candidate; that one is wiped too.
  bool rootFound = true;
  try {
    // Usually one of the candidates already, in which case appendOnce leaves the list as it is.
    appendOnce(roots, co_await getAppDocumentsPath());
  } catch (const AppFileSystemException& error) {
    rootFound = false;
    qDebug().noquote() << QStringLiteral("重置：跳过文档目录: ") + QString::fromStdString(error.what());
  }
  Collected collected;
  for (const QString& root : roots) {
    const QString dataFolder = inFolder(root, QLatin1String(kAppDataFolderName));
    if (AppFileSystem::current().isDirectory(dataFolder)) appendOnce(collected.dataFolders, dataFolder);
  }
  // Without a fresh root, only the candidates are searched for store files.
  if (!rootFound) roots = co_await listAppDataRootCandidates();
  collected.storeFiles = existingStoreFiles(roots);
  co_return collected;
}

QCoro::Task<int> AppDataResetService::countItems(const Collected& collected) {
  int count = static_cast<int>(collected.storeFiles.size());
  // The extra 1 is the folder itself, matching the last itemDone call in deleteDataFolder. A
  // folder with 3 entries and 2 store files make 6 items.
  for (const QString& folder : collected.dataFolders) count += static_cast<int>((co_await entriesBelow(folder)).size()) + 1;
  co_return count;
}

QCoro::Task<> AppDataResetService::deleteDataFolder(const QString& folder, const std::function<void(const QString&)>& itemDone) {
  std::vector<QString> entries = co_await entriesBelow(folder);
  // Deepest first, so that a folder's entries go before the folder.
  std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& entry : entries) {
    if (auto deleted = deleteEntry(entry); !deleted) logSkipped("重置：跳过被占用的文件 ", entry, deleted.error());
    itemDone(QStringLiteral("正在清理数据…"));
  }
  // The folder is removed recursively, which also takes entries that appeared after the walk and
  // retries those that failed above.
  if (auto deleted = deleteEntry(folder); !deleted) logSkipped("重置：目录暂无法删除 ", folder, deleted.error());
  itemDone(QStringLiteral("正在清理数据…"));
}
