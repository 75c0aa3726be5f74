/*
 * Lays out the dialog once and then mirrors the controller: buttons call controller methods, the
 * controller emits changed, and refresh copies its state into the widgets, so the button handlers
 * set no widget state themselves. The coroutines started by clicks are handed to _tasks. The
 * controller is held by reference and must outlive the dialog; showRawEmbeddedJpgDialog makes a
 * fresh one for each opening.
 */
#include "photo_tools/page/raw_embedded_jpg_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "photo_tools/page/pt_tool_dialog_route.h"

RawEmbeddedJpgDialog::RawEmbeddedJpgDialog(RawEmbeddedJpgToolController& controller, QWidget* parent)
    : QFrame(parent), _controller(controller) {
  QVBoxLayout* column =
      ptDialogFrame(*this, QStringLiteral("ptRawEmbeddedJpgDialog"), QStringLiteral("快速Raw转JPG"), _header);
  connect(_header.close, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  auto* body = new QVBoxLayout();
  body->setContentsMargins(20, 16, 20, 20);
  body->setSpacing(14);
  body->addWidget(ptSecondaryLabel(QStringLiteral("ⓘ 仅用于从Raw文件中快速提取内嵌的JPG预览图"), this));
  // labelledRow fills _raw and _output through its reference parameter, so the connections to
  // their buttons must come after these two calls.
  body->addWidget(labelledRow(QStringLiteral("RAW 所在文件夹"), _raw));
  body->addWidget(labelledRow(QStringLiteral("JPG 保存到"), _output));
  connect(_raw.path, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.pickRawSourceDirectory()); });
  connect(_raw.pick, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.pickRawSourceDirectory()); });
  connect(_output.path, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.pickOutputDirectory()); });
  connect(_output.pick, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.pickOutputDirectory()); });
  _progressBlock = new QWidget(this);
  auto* progress = new QVBoxLayout(_progressBlock);
  progress->setContentsMargins(0, 0, 0, 0);
  _status = ptSecondaryLabel({}, _progressBlock, 13);
  _status->setWordWrap(true);
  _status->setMaximumHeight(_status->fontMetrics().lineSpacing() * 2 + 2);
  _progress = new QProgressBar(_progressBlock);
  _progress->setRange(0, 100);
  _progress->setTextVisible(false);
  _progress->setFixedHeight(6);
  _cancel = new QPushButton(QStringLiteral("取消任务"), _progressBlock);
  _cancel->setObjectName(app_style_names::kPlainButton);
  _cancel->setFixedHeight(36);
  connect(_cancel, &QPushButton::clicked, this, [this] { _controller.requestCancel(); });
  progress->addWidget(_status);
  progress->addWidget(_progress);
  progress->addWidget(_cancel);
  body->addWidget(_progressBlock);
  _start = new PtBusyButton(QStringLiteral("开始提取"), QStringLiteral("提取中…"), this);
  ptStylePrimaryButton(*_start, 40);
  connect(_start, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.runBatch()); });
  body->addWidget(_start);
  column->addLayout(body);
  // A resize of either path button leads to refresh, which touches the progress widgets and
  // _start, so the filters go in once all of these exist.
  _raw.path->installEventFilter(this);
  _output.path->installEventFilter(this);
  connect(&_controller, &RawEmbeddedJpgToolController::changed, this, &RawEmbeddedJpgDialog::refresh);
  // The first state has to be pulled, since the signal only tells of later changes.
  refresh();
}

RawEmbeddedJpgDialog::~RawEmbeddedJpgDialog() = default;

QWidget* RawEmbeddedJpgDialog::labelledRow(const QString& label, PtFolderRow& row) {
  auto* holder = new QWidget(this);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(ptSecondaryLabel(label, holder, 13));
  row = ptFolderRow(holder);
  column->addWidget(row.widget);
  return holder;
}

QSize RawEmbeddedJpgDialog::sizeHint() const {
  // window() returns the dialog itself when it sits in no other window, and then there is nothing
  // to fit into.
  const QWidget* window = this->window() != this ? this->window() : nullptr;
  // Leaves 48 pixels of the window's width, within 320 to 460: a 400-wide window gives 352, a
  // 1000-wide one 460, a 300-wide one 320. The height is capped at 88 % of the window's, so at 528
  // for 600.
  const int width = window ? std::clamp(window->width() - 48, 320, 460) : 460;
  const int height = QFrame::sizeHint().height();
  return {width, window ? std::min(height, static_cast<int>(window->height() * 0.88)) : height};
}

bool RawEmbeddedJpgDialog::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == _raw.path || watched == _output.path) && event->type() == QEvent::Resize) refresh();  // the paths follow the width
  return QFrame::eventFilter(watched, event);
}

void RawEmbeddedJpgDialog::refresh() {
  // `running` locks the folder rows and the close button and shows the progress block, while
  // `busy` reaches only the start button.
  const bool running = _controller.running();
  const bool busy = _controller.busy();
  _header.close->setEnabled(!running);
  _raw.show(_controller.rawSourceDir().value_or(QString()));
  _output.show(_controller.outputDir().value_or(QString()));
  _raw.setEnabled(!running);
  _output.setEnabled(!running);
  _progressBlock->setVisible(running);
  _status->setText(QStringLiteral("%1（%2/%3）").arg(_controller.statusText()).arg(_controller.processed()).arg(_controller.total()));
  _progress->setValue(static_cast<int>(std::lround(_controller.progress())));
  _cancel->setText(_controller.cancelled() ? QStringLiteral("取消中…") : QStringLiteral("取消任务"));
  // A cancelled batch can still be running; until it stops, the button stays disabled under its
  // changed label and cannot be clicked again.
  _cancel->setEnabled(running && !_controller.cancelled());
  _start->setBusy(running, !busy);
}

QCoro::Task<> showRawEmbeddedJpgDialog(QWidget* context, ServiceRegistry& registry, PtToolEnv env,
                                       PtRawExtractCall extract) {
  auto fresh = std::make_unique<RawEmbeddedJpgToolController>(std::move(env), std::move(extract));
  // The lambda captures nothing, so it stays usable in the coroutine frame after this function has
  // returned. This function is no coroutine itself: it passes on the task of ptShowToolDialog,
  // which takes over the controller and puts it into the registry.
  const auto makeDialog = [](RawEmbeddedJpgToolController& made) {
    return std::unique_ptr<QWidget>(std::make_unique<RawEmbeddedJpgDialog>(made));
  };
  return ptShowToolDialog<RawEmbeddedJpgToolController>(context, registry, std::move(fresh), makeDialog);
}
