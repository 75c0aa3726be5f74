/*
 * Keeps the process's one open settings store in a function-local static and takes it through
 * opening, use and release. Opening finds and creates the support folder, copies in a store left
 * in the documents root, then opens the container; appStorage() hands out a reference into that
 * shared handle. Release empties the handle first, so a later open builds a new store object.
 */
#include "data/app_storage.h"

#include <QDebug>

#include <memory>

#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_key_value_store.h"
#include "utils/app_platform_paths.h"

namespace {

std::unique_ptr<AppKeyValueStore>& storeHandle() {
  static std::unique_ptr<AppKeyValueStore> handle;
  return handle;
}

QString storageFileName(const char* suffix) { return QLatin1String(kAppStorageContainer) + QLatin1String(suffix); }

}  // namespace

AppStorageStateError::AppStorageStateError() : std::logic_error("initAppStorage 未先执行") {}

QCoro::Task<> initAppStorage() {
  // Two callers can both pass this check while the first is suspended below, hence the second
  // check before the handle is set.
  if (storeHandle()) co_return;
  const std::expected<QString, QString> folder = AppPlatformPaths::current().applicationSupportFolder();
  if (!folder) throw AppFileSystemException(folder.error());
  co_await ensureAppDirectory(*folder);
  co_await app_storage_detail::migrateFromDocumentsIfNeeded(*folder);
  std::unique_ptr<AppKeyValueStore> store = co_await AppKeyValueStore::open(*folder, QLatin1String(kAppStorageContainer));
  // Another start-up step may have opened it while this one waited.
  if (!storeHandle()) storeHandle() = std::move(store);
}

AppKeyValueStore& appStorage() {
  if (!storeHandle()) throw AppStorageStateError();
  return *storeHandle();
}

QCoro::Task<> releaseAppStorageForReset() {
  // Taking the pointer out before the first suspension makes appStorage() throw from here on,
  // while the erase and flush work on the object this coroutine owns. References handed out
  // earlier dangle once it ends.
  std::unique_ptr<AppKeyValueStore> released = std::move(storeHandle());
  if (!released) co_return;
  try {
    released->erase();
    co_await released->flush();
  } catch (const AppFileSystemException& error) {
    qDebug().noquote() << QStringLiteral("重置：清空配置缓存失败: ") + QString::fromStdString(error.what());
  }
}

namespace app_storage_detail {

// The folder is taken by value so that the coroutine frame owns it across the co_await.
QCoro::Task<> migrateFromDocumentsIfNeeded(QString applicationSupportFolder) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  try {
    const QString documentsRoot = co_await getAppDocumentsPath();
    for (const char* suffix : {".gs", ".bak"}) {
      const QString target = applicationSupportFolder + u'/' + storageFileName(suffix);
      const QString source = documentsRoot + u'/' + storageFileName(suffix);
      // An existing target is not overwritten, so repeated starts leave the store in the new
      // folder alone.
      if (fileSystem.exists(target) || !fileSystem.exists(source)) continue;
      valueOrThrow(fileSystem.copyFile(source, target));
    }
  } catch (const AppFileSystemException& error) {
    // What was not copied stays behind; the store opens with what it has.
    qDebug().noquote() << QStringLiteral("配置迁移中止: ") + QString::fromStdString(error.what());
  }
}

}  // namespace app_storage_detail
