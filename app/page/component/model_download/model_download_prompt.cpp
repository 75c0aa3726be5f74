/*
 * Offers the download of a feature's missing models and hands the work to the service. A press
 * first waits for the list of missing files, then either reports that nothing is missing or starts
 * the task under the prompt's id. The failure line is the one part that changes later, redrawn
 * from the service's `changed` signal.
 */
#include "page/component/model_download/model_download_prompt.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/model_download/centred_text_label.h"
#include "service/ai_model/model_download_service.h"

ModelDownloadPrompt::ModelDownloadPrompt(ModelDownloadPromptOptions options, ModelDownloadService& service,
                                         QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _service(&service) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(12);
  column->addWidget(model_download_widgets::centredText(_options.message,
                                                        QStringLiteral("font-size: 13px; color: rgba(255,255,255,128);")));
  _failure = model_download_widgets::centredText(QStringLiteral("下载失败，请重试"),
                                                 QStringLiteral("font-size: 12px; color: #FF4D4F;"));
  column->addWidget(_failure);
  _button = new QPushButton(QStringLiteral("下载模型"));
  _button->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  _button->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  _button->setFixedSize(_options.buttonWidth, 40);
  _button->setCursor(Qt::PointingHandCursor);
  column->addWidget(_button, 0, Qt::AlignHCenter);
  column->addWidget(model_download_widgets::centredText(_options.hint,
                                                        QStringLiteral("font-size: 11px; color: rgba(255,255,255,128);")));
  connect(_button, &QPushButton::clicked, this, [this] { _onPressed(); });
  connect(&service, &ModelDownloadService::changed, this, &ModelDownloadPrompt::_redraw);
  // The signal reports later changes only; this call shows a failure that happened before the
  // prompt was built.
  _redraw();
}

void ModelDownloadPrompt::_redraw() { _failure->setVisible(_service && _service->isFailed(_options.taskId)); }

QCoro::Task<> ModelDownloadPrompt::_onPressed() {
  QPointer<ModelDownloadPrompt> self(this);
  // Copied into the coroutine, because the prompt and its options may be destroyed during the wait
  // while the loader's captures are still in use.
  const std::function<QCoro::Task<MissingModelFiles>()> load = _options.loadMissingFiles;
  MissingModelFiles missing;
  if (load) {
    QCoro::Task<MissingModelFiles> loading = load();
    missing = co_await std::move(loading);
  }
  // Both can disappear during the wait above: the prompt when its page is rebuilt, the service
  // when it is destroyed.
  if (!self || !_service) co_return;
  if (missing.isEmpty()) {
    if (_options.onAlreadyComplete) _options.onAlreadyComplete();
    co_return;
  }
  // The run belongs to the service; the prompt does not wait for it.
  _service->startDownload(_options.taskId, std::move(missing));
}
