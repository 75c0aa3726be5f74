#include "optimal_group_photo/page/ogp_import_progress_dialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "optimal_group_photo/page/ogp_import_progress_texts.h"
#include "page/component/common/runner_animation.h"
#include "page/component/common/view_util_dialogs.h"

namespace {

constexpr int kOgpImportDialogWidth = 520;
constexpr int kOgpImportListMaxHeight = 420;
const QColor kOgpImportGreen(0x00, 0xE6, 0x4B);
const QColor kOgpImportRed(0xFF, 0x6E, 0x6E);
const QColor kOgpImportSecondary(255, 255, 255, 140);

QLabel* ogpImportLabel(const QString& text, int size, int weight, const QColor& colour) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(size);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
  return label;
}

QColor ogpStatusColour(OgpImportRowStatus status) {
  switch (status) {
    case OgpImportRowStatus::failed: return kOgpImportRed;
    case OgpImportRowStatus::finished: return kOgpImportGreen;
    case OgpImportRowStatus::queued:
    case OgpImportRowStatus::waiting: return kOgpImportSecondary;
    case OgpImportRowStatus::running: return Qt::white;
  }
  return Qt::white;
}

QCoro::Task<bool> ogpAskImportCancel(QWidget* context) {
  ConfirmDialogOptions options;
  options.content = QStringLiteral("照片尚未完全导入，是否确定取消？");
  options.confirmText = QStringLiteral("确定取消");
  options.cancelText = QStringLiteral("继续导入");
  co_return co_await ViewUtilDialogs::askConfirmation(context, QStringLiteral("取消导入"), std::move(options));
}

// The hint with its counter in a box of stable width.
QWidget* ogpHintWidget(const QString& hint) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QString text = QStringLiteral("· ") + hint;
  const std::optional<OgpHintCounter> counter = ogpHintCounter(text);
  if (!counter) {
    layout->addWidget(ogpImportLabel(text, 12, 400, kOgpImportSecondary));
  } else {
    layout->addWidget(ogpImportLabel(counter->before, 12, 400, kOgpImportSecondary));
    QLabel* digits = ogpImportLabel(counter->counter, 12, 400, kOgpImportSecondary);
    digits->setObjectName(QStringLiteral("hintCounter"));
    digits->setAlignment(Qt::AlignCenter);
    digits->setFixedWidth(counter->boxWidth);
    layout->addWidget(digits);
    layout->addWidget(ogpImportLabel(counter->after, 12, 400, kOgpImportSecondary));
  }
  layout->addStretch();
  return box;
}

}  // namespace

QColor OgpImportProgressDialog::listAreaBack() {
  const QColor base(0x10, 0x10, 0x12);
  auto towardsBlack = [](int channel) { return static_cast<int>(std::lround(channel * 0.65)); };
  return QColor(towardsBlack(base.red()), towardsBlack(base.green()), towardsBlack(base.blue()));
}

OgpImportProgressDialog::OgpImportProgressDialog(OgpImportProgressController& controller, std::function<void()> onCancel,
                                                 ConfirmCancel confirm, QWidget* parent)
    : QFrame(parent),
      _controller(&controller),
      _onCancel(std::move(onCancel)),
      _confirm(confirm ? std::move(confirm) : ConfirmCancel(&ogpAskImportCancel)) {
  setObjectName(QStringLiteral("ogpImportProgressDialog"));
  setFixedWidth(kOgpImportDialogWidth + 40);
  setStyleSheet(QStringLiteral("#ogpImportProgressDialog { background: #1C1C1F; border-radius: 16px; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(0);

  auto* title = new QHBoxLayout;
  title->addWidget(ogpImportLabel(QStringLiteral("正在导入照片"), 18, 600, Qt::white));
  title->addSpacing(6);
  title->addWidget(new RunnerAnimation(20));
  title->addStretch();
  _close = new QToolButton;
  _close->setObjectName(QStringLiteral("closeControl"));
  _close->setFixedSize(28, 28);
  _close->setText(QStringLiteral("✕"));
  _close->setAutoRaise(true);
  _close->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,140); border: none; font-size: 12px; }"
                                       "QToolButton:hover { color: white; }"));
  connect(_close, &QToolButton::clicked, this, [this] { handleClose(); });
  title->addWidget(_close);
  layout->addLayout(title);

  layout->addSpacing(16);
  _contentTitle = ogpImportLabel(QString(), 14, 500, Qt::white);
  layout->addWidget(_contentTitle);
  layout->addSpacing(8);
  _phase = ogpImportLabel(QString(), 12, 400, kOgpImportSecondary);
  _phase->setWordWrap(true);
  layout->addWidget(_phase);
  layout->addSpacing(14);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setMaximumHeight(kOgpImportListMaxHeight);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: 1px solid rgba(255,255,255,15); "
                                       "border-radius: 10px; }")
                            .arg(listAreaBack().name()));
  _list = new QWidget;
  _list->setStyleSheet(QStringLiteral("background: transparent;"));
  _rows = new QVBoxLayout(_list);
  _rows->setContentsMargins(14, 12, 14, 12);
  _rows->setSpacing(12);
  scroll->setWidget(_list);
  layout->addWidget(scroll);

  connect(&controller, &OgpImportProgressController::changed, this, &OgpImportProgressDialog::_rebuild);
  _rebuild();
}

QWidget* OgpImportProgressDialog::_row(const OgpImportImageItem& item) {
  const OgpImportRowTexts texts = ogpImportRowTexts(item);
  auto* row = new QWidget;
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* line = new QHBoxLayout;
  const bool waiting = texts.status == OgpImportRowStatus::waiting;
  QLabel* name = ogpImportLabel(QFileInfo(item.path).fileName(), 13, 500, waiting ? kOgpImportSecondary : Qt::white);
  name->setMaximumWidth(150);
  name->setText(name->fontMetrics().elidedText(name->text(), Qt::ElideRight, 150));
  line->addWidget(name);
  if (!texts.hint.isEmpty()) line->addWidget(ogpHintWidget(texts.hint), 1);
  QLabel* status = ogpImportLabel(texts.statusText, 12, 400, ogpStatusColour(texts.status));
  status->setObjectName(QStringLiteral("rowStatus"));
  status->setFixedWidth(52);
  status->setAlignment(Qt::AlignCenter);
  line->addWidget(status);
  column->addLayout(line);
  auto* bar = new QProgressBar;
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  bar->setRange(0, 1000);
  bar->setValue(static_cast<int>(std::lround(texts.percent * 10)));
  const QColor fill = texts.status == OgpImportRowStatus::failed ? kOgpImportRed : kOgpImportGreen;
  bar->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,20); border: none; border-radius: 2px; }"
                                    "QProgressBar::chunk { background: %1; border-radius: 2px; }")
                         .arg(fill.name()));
  column->addWidget(bar);
  return row;
}

void OgpImportProgressDialog::_rebuild() {
  if (!_controller) return;
  _contentTitle->setText(ogpImportContentTitle(_controller->registeredCount(), _controller->finishedCount()));
  _phase->setText(_controller->phaseMessage());
  _phase->setVisible(!_controller->phaseMessage().isEmpty());
  while (QLayoutItem* item = _rows->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const std::vector<OgpImportImageItem> items = _controller->itemsInOrder();
  if (items.empty()) {
    QLabel* preparing = ogpImportLabel(QStringLiteral("正在准备…"), 12, 400, kOgpImportSecondary);
    preparing->setAlignment(Qt::AlignCenter);
    _rows->addWidget(preparing);
    return;
  }
  for (const OgpImportImageItem& item : items) _rows->addWidget(_row(item));
  _rows->addStretch();
}

QCoro::Task<> OgpImportProgressDialog::handleClose() {
  if (!_controller || _controller->isCancelRequested()) co_return;
  QPointer<OgpImportProgressDialog> self(this);
  auto asking = _confirm(this);
  const bool confirmed = co_await asking;
  if (confirmed && self && _onCancel) _onCancel();
}
