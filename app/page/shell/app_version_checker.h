// The version check: the installed build number against the latest version published on the cloud
// service. The home frame's controller owns one; it checks silently when it starts and with feedback from
// the menu and the about dialog. When the app is behind, the version dialog opens; there is no forced
// update.
#pragma once

#include <QList>
#include <QObject>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"
#include "entity/version.h"
#include "entity/version_detail.h"
#include "service/api/cloud_service_context.h"

class ViewUtil;

struct AppVersionCheckerDeps {
  CloudServiceContext cloud;
  ViewUtil* view = nullptr;  // the success bar of a check with feedback
  // The page the check reports on while it is shown, else nullptr.
  std::function<QWidget*()> context;
  // Opens the version dialog over the context with the checker's record and entries.
  std::function<void(QWidget* context, const Version& version, const QList<VersionDetail>& details)> showVersionDialog;
  // Told of every version found (the home frame's controller keeps it for its views).
  std::function<void(const Version& version, const QList<VersionDetail>& details)> onLoaded;
};

class APP_EXPORT AppVersionChecker : public QObject {
  Q_OBJECT

 public:
  explicit AppVersionChecker(AppVersionCheckerDeps deps, QObject* parent = nullptr);

  // Fetches and keeps the latest version and its release notes; a fetch that finds none keeps what was
  // there. Throws JsonRecordError when the answer does not read.
  QCoro::Task<> loadVersion();
  // With feedback (not silent): the loading overlay while fetching, then the version dialog or
  // "当前已经是最新版本".
  QCoro::Task<> checkVersion(bool silent);

  const std::optional<Version>& latestVersion() const { return _version; }
  const QList<VersionDetail>& details() const { return _details; }

  // The settings store's "version" read as a decimal integer; none when missing or unreadable.
  static std::optional<qint64> installedBuildNumber();

 Q_SIGNALS:
  // A version was found.
  void changed();

 private:
  AppVersionCheckerDeps _deps;
  std::optional<Version> _version;
  QList<VersionDetail> _details;
};
