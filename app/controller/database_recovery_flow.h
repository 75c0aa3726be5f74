// The start-up's opening of the database: when the stored data is newer than this app, or the file cannot
// be written, the user chooses in a dialog: upgrade, restore the pre-upgrade backup, retry after fixing
// permissions, or wipe everything after a typed confirmation. A restore or a wipe restarts the app.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "data/database_backup_manager.h"

class AppDatabase;
class AppExit;
class DatabaseIncompatibleException;
class DatabaseReadonlyException;

enum class DatabaseIncompatibleChoice { Upgrade, Restore, Wipe };
enum class DatabaseReadonlyChoice { Retry, Wipe };

// What the flow asks of the splash screen: its status line, whether it is still shown, and the dialogs.
// A dialog answers none when it was closed without a choice.
class APP_EXPORT DatabaseRecoveryUi {
 public:
  virtual ~DatabaseRecoveryUi();
  virtual bool isMounted() const = 0;
  virtual void setStatus(const QString& text) = 0;
  virtual QCoro::Task<std::optional<DatabaseIncompatibleChoice>> askIncompatible(
      const DatabaseIncompatibleException& error, std::optional<DatabaseBackupInfo> backup) = 0;
  virtual QCoro::Task<std::optional<DatabaseReadonlyChoice>> askReadonly(const DatabaseReadonlyException& error) = 0;
  virtual QCoro::Task<bool> confirmWipe() = 0;
  virtual QCoro::Task<bool> confirmRestore(DatabaseBackupInfo backup) = 0;
};

namespace database_recovery_texts {
inline constexpr char16_t kOpening[] = u"正在打开数据库...";
inline constexpr char16_t kInstallLatest[] = u"请安装最新版本后重新启动应用。";
inline constexpr char16_t kWiping[] = u"正在清空本地数据，请稍候...";
inline constexpr char16_t kRestoring[] = u"正在恢复升级前备份，请稍候...";
inline constexpr char16_t kRestoreFailedPrefix[] = u"恢复失败：";
}  // namespace database_recovery_texts

class APP_EXPORT DatabaseRecoveryFlow {
 public:
  DatabaseRecoveryFlow(AppDatabase& database, DatabaseRecoveryUi& ui, AppExit& exit)
      : _database(database), _ui(ui), _exit(exit) {}

  // True when the database is open; false when start-up must stop (a dialog, a restart or the user took
  // over). Other open failures, a failed wipe and a restart that cannot start the new process propagate.
  QCoro::Task<bool> openWithCompatHandling();

 private:
  // none: the user backed out, open again.
  QCoro::Task<std::optional<bool>> handleIncompatible(DatabaseIncompatibleException error);
  QCoro::Task<std::optional<bool>> handleReadonly(DatabaseReadonlyException error);
  // false after the wipe (the app is restarting); none when the user backed out.
  QCoro::Task<std::optional<bool>> wipeAndRestart(QString backOutText);
  // false after the restore (the app is restarting); none when the user backed out or the restore failed.
  QCoro::Task<std::optional<bool>> restoreAndRestart(std::optional<DatabaseBackupInfo> backup, QString backOutText);
  void restart();

  AppDatabase& _database;
  DatabaseRecoveryUi& _ui;
  AppExit& _exit;
};
