/*
 * Shows the running download of one task id and hides its content when there is none. The
 * service's `changed` signal drives `_redraw`, which asks the service for the state afresh, so the
 * panel keeps no progress of its own. Cancelling is passed to the service, and the panel changes
 * when the service next reports.
 */
#include "page/component/model_download/model_download_progress_panel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/model_download/centred_text_label.h"
#include "page/component/model_download/model_download_units.h"
#include "service/ai_model/model_download_service.h"

QString modelDownloadProgressLine(const std::optional<DownloadProgress>& progress) {
  const double overall = progress ? progress->overallProgress() : 0.0;
  // Held to 0 to 100%: an overall value of 1.2 gives "100.0%", and no record at all gives "0.0%".
  QString line = QString::number(std::max(0.0, std::min(1.0, overall)) * 100, 'f', 1) + QLatin1Char('%');
  if (progress && progress->totalBytes > 0)
    line += QStringLiteral("  ·  ") + modelDownloadMegabyteText(progress->downloadedBytes) + QStringLiteral(" / ") +
            modelDownloadMegabyteText(progress->totalBytes) + QStringLiteral(" MB");
  return line;
}

ModelDownloadProgressPanel::ModelDownloadProgressPanel(QString taskId, ModelDownloadService& service, QWidget* parent)
    : QWidget(parent), _taskId(std::move(taskId)), _service(&service) {
  auto* outer = new QVBoxLayout(this);
  outer->setAlignment(Qt::AlignCenter);
  // The content sits in an inner widget so that it can be hidden while the panel itself stays
  // visible in its parent's layout.
  _column = new QWidget;
  _column->setFixedWidth(kColumnWidth);
  auto* column = new QVBoxLayout(_column);
  column->setSpacing(12);
  column->addWidget(model_download_widgets::centredText(QStringLiteral("正在下载模型")));
  _bar = new QProgressBar;
  _bar->setRange(0, 100);
  _bar->setFixedHeight(4);
  _bar->setTextVisible(false);
  column->addWidget(_bar);
  _line = model_download_widgets::centredText(QString());
  column->addWidget(_line);
  column->addWidget(model_download_widgets::centredText(QStringLiteral("可关闭窗口，下载将在后台继续"),
                                                        QStringLiteral("font-size: 11px; color: rgba(255,255,255,128);")));
  _cancel = new QPushButton(QStringLiteral("取消下载"));
  _cancel->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  _cancel->setFixedSize(200, 40);
  column->addWidget(_cancel, 0, Qt::AlignHCenter);
  outer->addWidget(_column);
  connect(_cancel, &QPushButton::clicked, this, [this] {
    // `_service` turns null when the service is destroyed, so a late click does nothing.
    if (_service) _service->cancelDownload(_taskId);
  });
  connect(&service, &ModelDownloadService::changed, this, &ModelDownloadProgressPanel::_redraw);
  _redraw();
}

bool ModelDownloadProgressPanel::showsProgress() const { return _service && _service->isDownloading(_taskId); }

void ModelDownloadProgressPanel::_redraw() {
  const bool shown = showsProgress();
  _column->setVisible(shown);
  // Past this point `_service` is not null, because showsProgress() has checked it.
  if (!shown) return;
  const std::optional<ModelDownloadTaskSnapshot> snapshot = _service->snapshotOf(_taskId);
  const std::optional<DownloadProgress> progress = snapshot ? snapshot->progress : std::nullopt;
  // The bar takes whole percents and the line keeps a decimal: 0.426 fills the bar to 43 beside
  // "42.6%". A task without a snapshot leaves it at 0.
  _bar->setValue(static_cast<int>(std::lround(std::max(0.0, std::min(1.0, snapshot ? snapshot->overallProgress() : 0.0)) * 100)));
  _line->setText(modelDownloadProgressLine(progress));
}
