/*
 * Compares the stored build number with the latest published version and picks the feedback. A
 * load replaces the kept version and its release notes together, then tells the callback and the
 * signal. A check wraps that load, turns an exception into text and decides from the kept version,
 * not from the fetch alone.
 */
#include "page/shell/app_version_checker.h"

#include <QDebug>
#include <QPointer>

#include "data/app_storage.h"
#include "entity/json_record_reader.h"
#include "page/component/common/view_util_loading.h"
#include "service/api/version_service.h"
#include "service/error_format.h"
#include "utils/app_key_value_store.h"
#include "utils/view_util.h"

AppVersionChecker::AppVersionChecker(AppVersionCheckerDeps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)) {}

std::optional<qint64> AppVersionChecker::installedBuildNumber() {
  const std::optional<QString> stored = appStorage().readString(QString::fromLatin1(app_storage_keys::kVersion));
  if (!stored) return std::nullopt;
  return parseDecimalInteger(stored->trimmed());
}

QCoro::Task<> AppVersionChecker::loadVersion() {
  QPointer<AppVersionChecker> self(this);
  VersionService service(_deps.cloud);
  std::optional<Version> latest = co_await service.getLastVersion();
  if (!latest) co_return;
  QList<VersionDetail> details = co_await service.getVersionDetail(latest->id);
  // Members are written only after both requests have succeeded, so the version and its notes stay
  // a matching pair. Checked here because the checker may be destroyed during either wait.
  if (!self) co_return;
  _version = std::move(latest);
  _details = std::move(details);
  if (_deps.onLoaded) _deps.onLoaded(*_version, _details);
  Q_EMIT changed();
}

QCoro::Task<> AppVersionChecker::checkVersion(bool silent) {
  QPointer<AppVersionChecker> self(this);
  std::optional<QString> failure;
  {
    // Lives in its own block so that the overlay is released before a dialog or info bar appears.
    std::optional<LoadingOverlayHold> loading;
    if (!silent) loading.emplace();
    try {
      co_await loadVersion();
    } catch (const std::exception& error) {
      failure = formatUserError(error);
    }
  }
  if (!self) co_return;
  QWidget* context = _deps.context ? _deps.context() : nullptr;
  if (context == nullptr) co_return;
  if (failure) qWarning().noquote() << "[VERSION] check failed:" << *failure;
  const std::optional<qint64> installed = installedBuildNumber();
  // Installed 120 against latest 125 opens the dialog; 125 against 125 does not. After a failed
  // fetch, a version kept from an earlier load still counts, and the dialog then takes the place
  // of the error bar.
  if (_version && installed && *installed < _version->version) {
    if (_deps.showVersionDialog) _deps.showVersionDialog(context, *_version, _details);
    co_return;
  }
  if (silent || _deps.view == nullptr) co_return;
  InfoBarOptions options;
  if (failure) {
    options.content = *failure;
    options.severity = InfoBarSeverity::Error;
  } else {
    options.content = QStringLiteral("当前已经是最新版本");
    options.severity = InfoBarSeverity::Success;
  }
  _deps.view->showInfoBar(options);
}
