// The dialog of a newer version: what is new (an optional video and the release-note entries with their
// texts and pictures) and a button to update. A direct installer link is downloaded inside the app by the
// download dialog; any other link opens in the browser.
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "entity/version.h"
#include "entity/version_detail.h"

class QNetworkAccessManager;
class QPushButton;

// Whether the link's path (without query or fragment), in lower case, ends in ".dmg"; false when the text
// does not parse as a URL.
APP_EXPORT bool isDirectInstallerUrl(const QString& url);

// Disk-image installers do not exist on this platform, so "立即更新" opens every link in the browser.
inline constexpr bool kInstallerDownloadsSupported = false;

struct VersionDialogDeps {
  std::function<bool(const QUrl&)> openUrl;  // the system's browser
  // Opens the download dialog over the context.
  std::function<void(QWidget* context, const QString& url, const QString& versionName)> showDownload;
  bool installerDownloads = kInstallerDownloadsSupported;
};

// The browser through the desktop services and the download dialog on the app's downloader.
APP_EXPORT VersionDialogDeps defaultVersionDialogDeps();

class APP_EXPORT VersionDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 500;
  static constexpr int kHeight = 700;

  VersionDialog(Version version, QList<VersionDetail> details, VersionDialogDeps deps, QWidget* parent = nullptr);
  ~VersionDialog() override;

  QPushButton* updateButton() const { return _update; }
  // The blocks of the scrolling area: the video view first when there is one, then one per entry.
  QWidget* videoView() const { return _video; }
  QList<QWidget*> entryBlocks() const;

 private:
  void _onUpdate();
  std::unique_ptr<QWidget> _buildVideo(const QString& url);
  std::unique_ptr<QWidget> _buildEntry(const VersionDetail& detail);

  Version _version;
  VersionDialogDeps _deps;
  QNetworkAccessManager* _network = nullptr;
  QWidget* _video = nullptr;
  QWidget* _entries = nullptr;
  QPushButton* _update = nullptr;
};

APP_EXPORT QCoro::Task<> showVersionDialog(QWidget* context, Version version, QList<VersionDetail> details,
                                           VersionDialogDeps deps = defaultVersionDialogDeps());
