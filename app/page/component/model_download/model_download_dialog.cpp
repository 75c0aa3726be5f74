/*
 * Runs one model download behind a modal dialog and turns its progress records into what the
 * dialog shows. The constructor builds the widgets, draws the first state and starts the download
 * coroutine, which stores each record and redraws. The screen follows from `_isDownloading`,
 * `_progress` and `_isSuccess`, so a change to them needs a `_buildContent` call afterwards. The
 * cancel flag is shared with the download, which can still be running after the dialog is gone.
 * The one button cancels or confirms, and the answer it finishes the route with becomes the result
 * of `show`.
 */
#include "page/component/model_download/model_download_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/runner_progress_dialog.h"
#include "page/component/model_download/model_download_units.h"
#include "service/ai_model/model_downloader.h"
#include "service/error_format.h"

namespace {

constexpr QRgb kSuccessGreen = 0xFF2BC87F;
constexpr QRgb kErrorRed = 0xFFFF5A5A;
constexpr int kIconSide = 56;

// A round, lightly tinted badge holding a symbol in the colour.
void styleBadge(QLabel& badge, const QString& symbol, QRgb colour) {
  QColor tint = QColor::fromRgba(colour);
  tint.setAlpha(40);
  badge.setText(symbol);
  // HexArgb writes the alpha into the colour name (#AARRGGBB); the default name() would drop it
  // and the badge would be opaque. The radius is half the side, 56 / 2 = 28, which turns the
  // square label into a circle.
  badge.setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px; font-size: 28px;")
                          .arg(app_style::styleSheetColour(colour), tint.name(QColor::HexArgb))
                          .arg(kIconSide / 2));
}

// The downloader lives in the generator's frame, as long as the records it yields.
QCoro::AsyncGenerator<DownloadProgress> downloadWithOwnDownloader(std::shared_ptr<ModelDownloader> downloader,
                                                                  MissingModelFiles files,
                                                                  std::function<bool()> shouldCancel) {
  // Handing this inner generator straight back would release the last owner of the downloader on
  // return, so its records are passed on one by one instead.
  QCoro::AsyncGenerator<DownloadProgress> records = downloader->downloadModels(std::move(files), std::move(shouldCancel));
  QCORO_FOREACH(DownloadProgress progress, records) { co_yield progress; }
}

}  // namespace

QString modelDownloadMegabytes(const DownloadProgress& progress) {
  // With 5242880 bytes done and a total of 0 the text is "5.0 MB / ? MB".
  const QString total = progress.totalBytes < 1 ? QStringLiteral("?") : modelDownloadMegabyteText(progress.totalBytes);
  return modelDownloadMegabyteText(progress.downloadedBytes) + QStringLiteral(" MB / ") + total + QStringLiteral(" MB");
}

ModelDownloadDialog::ModelDownloadDialog(QString featureName, MissingModelFiles models, ModelDownloadRun download,
                                         QWidget* parent)
    : ContentDialog(parent) {
  setTitle(QStringLiteral("首次使用「") + featureName + QStringLiteral("」\u200C需下载资源文件"), 20);
  // The widgets are children of `body`, so the raw member pointers stay valid when its ownership
  // moves on in setBody.
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);
  _indicator = new RunnerProgressIndicator(std::nullopt, 90, 70, 5, body.get());
  column->addWidget(_indicator, 0, Qt::AlignHCenter);
  _icon = new QLabel(body.get());
  _icon->setFixedSize(kIconSide, kIconSide);
  _icon->setAlignment(Qt::AlignCenter);
  column->addWidget(_icon, 0, Qt::AlignHCenter);
  _status = new QLabel(body.get());
  _status->setAlignment(Qt::AlignCenter);
  column->addWidget(_status);
  _errorBox = new QLabel(body.get());
  _errorBox->setAlignment(Qt::AlignCenter);
  _errorBox->setWordWrap(true);
  // The background is kErrorRed written out by hand with alpha 0x26, about 15%; a new red has to
  // be changed in both places.
  _errorBox->setStyleSheet(QStringLiteral("color: %1; background: #26FF5A5A; border-radius: 6px; padding: 8px; font-size: 12px;")
                               .arg(app_style::styleSheetColour(kErrorRed)));
  column->addWidget(_errorBox);
  setBody(std::move(body));

  auto row = std::make_unique<QWidget>();
  auto* rowLayout = new QHBoxLayout(row.get());
  rowLayout->setContentsMargins(0, 0, 0, 0);
  _button = new QPushButton(row.get());
  _button->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  _button->setFixedSize(200, 36);
  _button->setCursor(Qt::PointingHandCursor);
  rowLayout->addWidget(_button, 0, Qt::AlignHCenter);
  addAction(std::move(row));
  connect(_button, &QPushButton::clicked, this, [this] { _close(); });
  setBounds(kMaxWidth, std::nullopt);

  // Drawn before the download starts, because the coroutine runs at once up to its first
  // suspension and may already redraw; by then the widgets and the body must be in place.
  _buildContent();
  // Dropping the task object does not stop a QCoro coroutine; it runs on by itself, and
  // `_isCancelled` is what ends it early.
  [[maybe_unused]] QCoro::Task<> downloading = _startDownload(std::move(models), std::move(download));
}

// A dialog that goes while the download runs stops it at the download's next check.
ModelDownloadDialog::~ModelDownloadDialog() { *_isCancelled = true; }

QCoro::Task<bool> ModelDownloadDialog::show(QWidget* context, QString featureName, MissingModelFiles models,
                                            ModelDownloadRun download) {
  DialogOptions options;
  options.barrierDismissible = false;
  options.dismissWithEsc = false;
  auto shown = showMyDialog(
      context, std::make_unique<ModelDownloadDialog>(std::move(featureName), std::move(models), std::move(download)),
      options);
  const DialogResult result = co_await shown;
  // A route that ends without a value counts as not downloaded.
  co_return result.has_value() && result->toBool();
}

ModelDownloadRun ModelDownloadDialog::downloaderOver(ModelHttpClient& http) {
  return [&http](MissingModelFiles files, std::function<bool()> shouldCancel) {
    return downloadWithOwnDownloader(std::make_shared<ModelDownloader>(http), std::move(files), std::move(shouldCancel));
  };
}

ModelDownloadDialog::State ModelDownloadDialog::state() const {
  // `_isDownloading` is tested first because `_progress` keeps its last record after the end: a
  // run that throws at 40% is Failed, not Downloading. Preparing lasts until the first record
  // arrives.
  if (_isDownloading) return _progress ? State::Downloading : State::Preparing;
  return _isSuccess ? State::Succeeded : State::Failed;
}

QCoro::Task<> ModelDownloadDialog::_startDownload(MissingModelFiles models, ModelDownloadRun download) {
  QPointer<ModelDownloadDialog> self(this);
  // The callback holds this copy of the flag and not `this`, so it can still be asked after the
  // dialog is destroyed.
  const std::shared_ptr<bool> cancelled = _isCancelled;
  // Kept in the coroutine and not in the dialog, since the error may arrive when there is no
  // dialog left to hold it.
  std::optional<QString> failure;
  try {
    QCoro::AsyncGenerator<DownloadProgress> records =
        download(std::move(models), [cancelled] { return *cancelled; });
    QCORO_FOREACH(const DownloadProgress& progress, records) {
      if (!self) continue;  // the dialog has gone; the download notices its cancel flag
      self->_progress = progress;
      self->_buildContent();
    }
  } catch (const std::exception& error) {
    failure = errorOwnText(error);
  }
  // The dialog may have gone since the last record, and everything below touches its members.
  if (!self) co_return;
  _isDownloading = false;
  _isSuccess = !failure.has_value();
  _errorMessage = failure.value_or(QString());
  _buildContent();
}

// Redraws the whole dialog from state(). It runs again on each record, so what one state sets has
// to be set back for the others here.
void ModelDownloadDialog::_buildContent() {
  const State current = state();
  const bool running = current == State::Preparing || current == State::Downloading;
  _indicator->setVisible(running);
  _icon->setVisible(!running);
  _errorBox->setVisible(current == State::Failed);
  // The extra height leaves room for the error text; 0 lets the body shrink to its content again.
  body()->setMinimumHeight(current == State::Failed ? kFailureBodyHeight : 0);
  switch (current) {
    case State::Preparing:
      _indicator->setProgress(std::nullopt);
      _status->setText(QStringLiteral("正在准备下载..."));
      break;
    case State::Downloading:
      // `_progress` has a value here, as state() answers Downloading only when a record is stored.
      // The clamp keeps the ring within 0 to 1 whatever the record reports.
      _indicator->setProgress(std::clamp(_progress->overallProgress(), 0.0, 1.0));
      _status->setText(modelDownloadMegabytes(*_progress));
      break;
    case State::Succeeded:
      styleBadge(*_icon, QStringLiteral("✓"), kSuccessGreen);
      _status->setText(QStringLiteral("所需资源文件下载完成！"));
      break;
    case State::Failed:
      styleBadge(*_icon, QStringLiteral("✕"), kErrorRed);
      _status->setText(QStringLiteral("下载失败"));
      _errorBox->setText(_errorMessage);
      break;
  }
  // The empty sheet removes the red of a failure.
  _status->setStyleSheet(current == State::Failed ? QStringLiteral("color: %1;").arg(app_style::styleSheetColour(kErrorRed)) : QString());
  _button->setText(running ? QStringLiteral("取消") : (_isSuccess ? QStringLiteral("确定") : QStringLiteral("关闭")));
  _button->setObjectName(QString::fromLatin1(current == State::Succeeded ? app_style_names::kFilledButton
                                                                          : app_style_names::kPlainButton));
  // Style sheet rules that select by object name are matched when a widget is polished, so a new
  // name shows only after this pair of calls.
  _button->style()->unpolish(_button);
  _button->style()->polish(_button);
}

void ModelDownloadDialog::_close() {
  // Set here as well as in the destructor, so that the download is told at once, however long the
  // closed dialog still exists. While it runs the answer below is false.
  if (_isDownloading) *_isCancelled = true;
  DialogRoute::finishOf(this, QVariant(!_isDownloading && _isSuccess));
}
