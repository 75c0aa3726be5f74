// The dialogs of the database recovery at start-up: incompatible data, a read-only database, and the two
// confirmations (wipe, restore). Each is modal over the window of `context`; a click outside does not
// close it, Escape closes it with no answer.
#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "controller/database_recovery_flow.h"
#include "data/database_backup_manager.h"

class DatabaseIncompatibleException;
class DatabaseReadonlyException;
class QLineEdit;
class QPushButton;

// "yyyy-MM-dd HH:mm" in the time's own zone.
APP_EXPORT QString formatDatabaseBackupTime(const QDateTime& time);

// The maker's web site that "升级到新版本" opens: VEXILO_OFFICIAL_SITE when set, else the built-in address.
APP_EXPORT QString officialSiteUrl();

namespace database_dialog_names {
inline constexpr char kRestore[] = "restoreBackupButton";
inline constexpr char kWipe[] = "wipeDataButton";
inline constexpr char kUpgrade[] = "upgradeButton";
inline constexpr char kRetry[] = "retryButton";
inline constexpr char kClose[] = "quitAppButton";
inline constexpr char kCancel[] = "cancelButton";
inline constexpr char kConfirm[] = "confirmButton";
inline constexpr char kConfirmField[] = "confirmField";
inline constexpr char kBackupNote[] = "backupNote";
inline constexpr char kAdvice[] = "adviceText";
}  // namespace database_dialog_names

// The dialog views, built ready to show; their buttons close the dialog that holds them with their answer
// (the choice's integer value, or a flag for the confirmations).
struct DatabaseDialogActions {
  std::function<void()> exitApp;           // the close button of the first two dialogs
  std::function<bool(const QUrl&)> openUrl;  // "升级到新版本"; false when the browser cannot be opened
  std::function<void(const QString& title, const QString& text)> warn;  // an info bar
};

APP_EXPORT std::unique_ptr<QWidget> makeDatabaseIncompatibleDialog(const DatabaseIncompatibleException& error,
                                                                   const std::optional<DatabaseBackupInfo>& backup,
                                                                   DatabaseDialogActions actions);
APP_EXPORT std::unique_ptr<QWidget> makeDatabaseReadonlyDialog(const DatabaseReadonlyException& error,
                                                               DatabaseDialogActions actions);
APP_EXPORT std::unique_ptr<QWidget> makeDatabaseWipeConfirmDialog();
APP_EXPORT std::unique_ptr<QWidget> makeDatabaseRestoreConfirmDialog(const DatabaseBackupInfo& backup);

// Shown and awaited; none (or false) when closed without an answer.
APP_EXPORT QCoro::Task<std::optional<DatabaseIncompatibleChoice>> showDatabaseIncompatibleDialog(
    QWidget* context, const DatabaseIncompatibleException& error, std::optional<DatabaseBackupInfo> backup,
    DatabaseDialogActions actions);
APP_EXPORT QCoro::Task<std::optional<DatabaseReadonlyChoice>> showDatabaseReadonlyDialog(
    QWidget* context, const DatabaseReadonlyException& error, DatabaseDialogActions actions);
APP_EXPORT QCoro::Task<bool> showDatabaseWipeConfirmDialog(QWidget* context);
APP_EXPORT QCoro::Task<bool> showDatabaseRestoreConfirmDialog(QWidget* context, DatabaseBackupInfo backup);
