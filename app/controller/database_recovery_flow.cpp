/*
 * Opens the local database at start-up and, when it is incompatible or read-only, lets the user
 * choose a way out. openWithCompatHandling loops over attempts; the handlers ask through the UI
 * and answer with an optional: no value means try again, false means stop. A wipe or restore
 * changes the database and then restarts the app instead of carrying on in this process. The UI
 * may vanish during a dialog or database call, so isMounted is checked again before the flow goes
 * further.
 */
#include "controller/database_recovery_flow.h"

#include <QDebug>
#include <QElapsedTimer>

#include <stdexcept>

#include "controller/app_exit.h"
#include "data/app_database.h"
#include "data/database_exceptions.h"
#include "service/error_format.h"

namespace recovery_texts = database_recovery_texts;

DatabaseRecoveryUi::~DatabaseRecoveryUi() = default;

QCoro::Task<bool> DatabaseRecoveryFlow::openWithCompatHandling() {
  while (_ui.isMounted()) {
    _ui.setStatus(QString::fromUtf16(recovery_texts::kOpening));
    qInfo().noquote() << "[DB-OPEN] splash 开始打开数据库";
    QElapsedTimer elapsed;
    elapsed.start();
    // The handlers await dialogs, which cannot happen inside a catch block.
    std::optional<DatabaseIncompatibleException> incompatible;
    std::optional<DatabaseReadonlyException> readonly;
    // Only the two exception types below are handled; others leave the loop and reach the caller.
    try {
      co_await _database.database();
      qInfo().noquote() << "[DB-OPEN] splash 打开完成" << QStringLiteral("%1ms").arg(elapsed.elapsed());
      co_return true;
    } catch (const DatabaseIncompatibleException& error) {
      incompatible = error;
    } catch (const DatabaseReadonlyException& error) {
      readonly = error;
    }
    // Each awaited in a statement of its own: GCC 12 frees a task awaited inside a conditional expression
    // before its result is read.
    std::optional<bool> answer;
    // Success has already returned, so exactly one of the two errors is set and dereferencing
    // `readonly` in the else branch is valid.
    if (incompatible)
      answer = co_await handleIncompatible(*incompatible);
    else
      answer = co_await handleReadonly(*readonly);
    // The handlers never answer true; only a successful open gives that. An empty answer starts
    // the next turn of the loop.
    if (answer) co_return *answer;
  }
  co_return false;
}

// The error is taken by value, so it stays in the coroutine frame while dialogs are awaited.
QCoro::Task<std::optional<bool>> DatabaseRecoveryFlow::handleIncompatible(DatabaseIncompatibleException error) {
  if (!_ui.isMounted()) co_return false;
  const std::optional<DatabaseBackupInfo> backup = co_await _database.findBestCompatibleBackup();
  if (!_ui.isMounted()) co_return false;
  const auto choice = co_await _ui.askIncompatible(error, backup);
  // A dialog closed without a choice ends the flow, with the error left as the status text.
  if (!choice || !_ui.isMounted()) {
    _ui.setStatus(error.message());
    co_return false;
  }
  switch (*choice) {
    // Upgrading happens outside this flow: it shows the instruction and stops, leaving the
    // database as it is.
    case DatabaseIncompatibleChoice::Upgrade:
      _ui.setStatus(QString::fromUtf16(recovery_texts::kInstallLatest));
      co_return false;
    case DatabaseIncompatibleChoice::Restore:
      co_return co_await restoreAndRestart(backup, error.message());
    case DatabaseIncompatibleChoice::Wipe:
      co_return co_await wipeAndRestart(error.message());
  }
  co_return false;
}

QCoro::Task<std::optional<bool>> DatabaseRecoveryFlow::handleReadonly(DatabaseReadonlyException error) {
  if (!_ui.isMounted()) co_return false;
  const auto choice = co_await _ui.askReadonly(error);
  if (!choice || !_ui.isMounted()) {
    _ui.setStatus(error.message());
    co_return false;
  }
  // Retry gives no value, so the database is opened once more.
  if (*choice == DatabaseReadonlyChoice::Retry) co_return std::nullopt;
  co_return co_await wipeAndRestart(error.message());
}

QCoro::Task<std::optional<bool>> DatabaseRecoveryFlow::wipeAndRestart(QString backOutText) {
  const bool confirmed = co_await _ui.confirmWipe();
  if (!confirmed || !_ui.isMounted()) {
    _ui.setStatus(backOutText);
    // Backing out reopens the database, which brings the question back if the same error persists;
    // with the UI gone, the loop ends with false instead.
    co_return std::nullopt;
  }
  _ui.setStatus(QString::fromUtf16(recovery_texts::kWiping));
  co_await _database.wipeLocalDatabase();
  // The wipe is already done here; a vanished UI only cancels the restart.
  if (_ui.isMounted()) restart();
  co_return false;
}

QCoro::Task<std::optional<bool>> DatabaseRecoveryFlow::restoreAndRestart(std::optional<DatabaseBackupInfo> backup,
                                                                          QString backOutText) {
  // Restore may be chosen although no compatible backup was found; nothing is touched then.
  if (!backup) {
    _ui.setStatus(backOutText);
    co_return std::nullopt;
  }
  const bool confirmed = co_await _ui.confirmRestore(*backup);
  if (!confirmed || !_ui.isMounted()) {
    _ui.setStatus(backOutText);
    co_return std::nullopt;
  }
  _ui.setStatus(QString::fromUtf16(recovery_texts::kRestoring));
  std::optional<QString> failure;
  try {
    co_await _database.restoreFromBackup(*backup);
  } catch (const std::exception& error) {
    failure = formatUserError(error);
  }
  // A failed restore does not restart the app; it returns to the loop for another attempt at
  // opening.
  if (failure) {
    _ui.setStatus(QString::fromUtf16(recovery_texts::kRestoreFailedPrefix) + *failure);
    co_return std::nullopt;
  }
  if (!_ui.isMounted()) co_return false;
  restart();
  co_return false;
}

void DatabaseRecoveryFlow::restart() {
  const auto restarted = _exit.restartApp();
  // The handlers are awaited outside the try block, so this error reaches the caller of
  // openWithCompatHandling and is not taken for a database error.
  if (!restarted) throw std::runtime_error(restarted.error().toStdString());
}
