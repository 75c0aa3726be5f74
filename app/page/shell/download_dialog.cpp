/*
 * Downloads an installer while showing its percentage, then offers to open the file. The
 * downloader reports through callbacks that hold a weak pointer to the view, so late reports after
 * closing are dropped. On completion the view closes itself first, and the question that follows
 * works from copies of the path and the opener.
 */
#include "page/shell/download_dialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

#include "page/component/common/common_dialog.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/shell/shell_widgets.h"

// "a/b.exe?x=/c" gives "b.exe". Without "?", indexOf returns -1 and left(-1) keeps the whole text;
// without "/", mid(0) does the same. A URL ending in "/" gives an empty name.
QString installerFileName(const QString& url) {
  // The query goes first: a "/" inside it must not pick the name.
  const QString beforeQuery = url.left(url.indexOf(QLatin1Char('?')));
  return beforeQuery.mid(beforeQuery.lastIndexOf(QLatin1Char('/')) + 1);
}

DownloadDialog::DownloadDialog(QString url, QString versionName, DownloadDialogDeps deps, QWidget* parent)
    : QWidget(parent), _url(std::move(url)), _deps(std::move(deps)) {
  // Fills in the dependencies left empty, so the rest of the class can use them without checks.
  if (!_deps.downloader) _deps.downloader = std::make_shared<QtInstallerDownloader>();
  if (_deps.tempFolder.isEmpty()) _deps.tempFolder = QDir::tempPath();
  if (!_deps.openFile) _deps.openFile = [](const QUrl& file) { return QDesktopServices::openUrl(file); };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(12);
  auto* logo = new QLabel;
  logo->setFixedSize(77, 77);
  const QPixmap image = shell_widgets::appLogo(77);
  if (!image.isNull()) logo->setPixmap(image);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addWidget(shell_widgets::textLabel(QStringLiteral("墨岚册-DErez ") + versionName, QStringLiteral("font-weight: 700;")),
                    0, Qt::AlignHCenter);
  _bar = new QProgressBar;
  _bar->setRange(0, 100);
  _bar->setFixedHeight(20);
  _bar->setTextVisible(false);
  column->addWidget(_bar);
  _text = shell_widgets::textLabel(QString(), QStringLiteral("color: rgba(255,255,255,128); font-size: 12px;"));
  _text->setAlignment(Qt::AlignHCenter);
  column->addWidget(_text);
  _redraw();
}

DownloadDialog::~DownloadDialog() {
  // An empty id means that no download was started. _complete is set before the dialog closes
  // itself, so a finished download is not cancelled here.
  if (!_complete && !_taskId.isEmpty()) _deps.downloader->cancel(_taskId);
}

void DownloadDialog::startDownload() {
  const QString fileName = installerFileName(_url);
  // The downloader gets the same folder and name separately; the two must agree, because this path
  // is the one opened at the end.
  _targetPath = QDir(_deps.tempFolder).filePath(fileName);
  if (QFile::exists(_targetPath)) QFile::remove(_targetPath);
  QPointer<DownloadDialog> self(this);
  InstallerDownloadRequest request;
  request.url = _url;
  request.fileName = fileName;
  request.baseFolder = _deps.tempFolder;
  request.onProgress = [self](double fraction) {
    if (self) self->_onProgress(fraction);
  };
  request.onStatus = [self](InstallerDownloadStatus status) {
    if (self) self->_onStatus(status);
  };
  _taskId = _deps.downloader->start(std::move(request));
}

void DownloadDialog::_onProgress(double fraction) {
  // Rounds down, so 0.999 shows 99 and 100 appears only at a full fraction. A negative fraction
  // shows 0.
  _percentage = static_cast<int>(std::max(0.0, std::min(100.0, std::floor(fraction * 100))));
  _redraw();
}

void DownloadDialog::_onStatus(InstallerDownloadStatus status) {
  if (status != InstallerDownloadStatus::Complete) return;
  _complete = true;
  // The window, path and opener are copied out before finishOf, since the view may be gone
  // afterwards. For the same reason the confirm handler captures these copies and not `this`.
  QPointer<QWidget> context = window();
  const QString path = _targetPath;
  const std::function<bool(const QUrl&)> openFile = _deps.openFile;
  DialogRoute::finishOf(this);
  if (!context) return;
  ConfirmDialogOptions options;
  options.content = QStringLiteral("安装过程中可能会关闭软件，请确保没有正在上传的任务");
  options.cancelText = QStringLiteral("再想想");
  options.confirmText = QStringLiteral("确定");
  ViewUtilDialogs::showConfirmDialog(context, [openFile, path] { openFile(QUrl::fromLocalFile(path)); },
                                     QStringLiteral("下载完成，是否立即安装"), std::move(options));
}

void DownloadDialog::_redraw() {
  _bar->setValue(_percentage);
  _text->setText(QStringLiteral("正在下载 %1%，不要关闭该窗口哦").arg(_percentage));
}

QCoro::Task<> showDownloadDialog(QWidget* context, QString url, QString versionName, DownloadDialogDeps deps) {
  CommonDialogOptions options;
  options.width = DownloadDialog::kWidth;
  options.height = DownloadDialog::kHeight;
  options.title = QStringLiteral("版本更新");
  auto view = std::make_unique<DownloadDialog>(std::move(url), std::move(versionName), std::move(deps));
  // Ownership moves into the dialog on the next line, so this pointer is the way to reach the view
  // and notices if it is destroyed.
  QPointer<DownloadDialog> download(view.get());
  auto dialog = std::make_unique<CommonDialog>(std::move(options), std::move(view));
  // The task runs as soon as it is created, so the dialog is opened before the download starts,
  // and the wait for its closing comes last.
  QCoro::Task<DialogResult> shown = showCommonDialog(context, std::move(dialog));
  if (download) download->startDownload();
  co_await std::move(shown);
}
