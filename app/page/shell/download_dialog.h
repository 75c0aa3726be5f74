// The installer download of an update: the file goes into the system's temporary folder while the dialog
// shows the percentage; when it is complete the dialog closes and asks whether to open the installer.
// Closing the dialog before that cancels the download.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "service/native/installer_downloader.h"

class QLabel;
class QProgressBar;

// The URL's text before its first "?", from after its last "/".
APP_EXPORT QString installerFileName(const QString& url);

struct DownloadDialogDeps {
  std::shared_ptr<InstallerDownloader> downloader;  // none: the app's network downloader
  QString tempFolder;                               // empty: the system's temporary folder
  std::function<bool(const QUrl&)> openFile;        // the system's default application
};

class APP_EXPORT DownloadDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 300;

  DownloadDialog(QString url, QString versionName, DownloadDialogDeps deps, QWidget* parent = nullptr);
  ~DownloadDialog() override;

  // Deletes an earlier file of the same name and starts the download.
  void startDownload();
  int percentage() const { return _percentage; }
  const QString& targetPath() const { return _targetPath; }
  QProgressBar* progressBar() const { return _bar; }

 private:
  void _onProgress(double fraction);
  void _onStatus(InstallerDownloadStatus status);
  void _redraw();

  QString _url;
  DownloadDialogDeps _deps;
  QString _targetPath;
  QString _taskId;
  bool _complete = false;
  int _percentage = 0;
  QProgressBar* _bar = nullptr;
  QLabel* _text = nullptr;
};

APP_EXPORT QCoro::Task<> showDownloadDialog(QWidget* context, QString url, QString versionName,
                                            DownloadDialogDeps deps = {});
