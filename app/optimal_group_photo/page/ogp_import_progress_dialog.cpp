/*
 * Lays out the import dialog once and then keeps it in step with its controller. Each changed
 * signal leads to _rebuild, which reads the counts, the phase text and the items again instead of
 * receiving them with the signal. Closing goes the other way: handleClose asks the user and, on a
 * yes, calls _onCancel, which has to close the dialog itself, as nothing here does.
 */
#include "optimal_group_photo/page/ogp_import_progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "optimal_group_photo/page/ogp_import_dialog_style.h"
#include "optimal_group_photo/page/ogp_import_image_list.h"
#include "optimal_group_photo/page/ogp_import_progress_texts.h"
#include "page/component/common/runner_animation.h"
#include "page/component/common/view_util_dialogs.h"

namespace {

constexpr int kOgpImportDialogWidth = 520;
constexpr int kOgpImportListMaxHeight = 420;

// The question asked when the constructor is given no ConfirmCancel of its own.
QCoro::Task<bool> ogpAskImportCancel(QWidget* context) {
  ConfirmDialogOptions options;
  options.content = QStringLiteral("照片尚未完全导入，是否确定取消？");
  options.confirmText = QStringLiteral("确定取消");
  options.cancelText = QStringLiteral("继续导入");
  co_return co_await ViewUtilDialogs::askConfirmation(context, QStringLiteral("取消导入"), std::move(options));
}

}  // namespace

QColor OgpImportProgressDialog::listAreaBack() {
  const QColor base(0x10, 0x10, 0x12);
  // Keeping 65 % of a channel is the same as blending it 35 % towards black: 0x10 is 16 and gives
  // 10.4, so 10; 0x12 is 18 and gives 11.7, so 12. The result is #0a0a0c.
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
  // The extra 40 makes up for the 20-pixel margins on the left and right, which leaves the content
  // the full 520.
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
  // The returned task is dropped on purpose of the slot's void use: a QCoro task starts at once
  // and runs to its end without anyone holding it.
  connect(_close, &QToolButton::clicked, this, [this] { handleClose(); });
  title->addWidget(_close);
  layout->addLayout(title);

  layout->addSpacing(16);
  _contentTitle = ogpImportLabel(QString(), 14, 500, Qt::white);
  layout->addWidget(_contentTitle);
  layout->addSpacing(8);
  _phase = ogpImportLabel(QString(), 12, 400, ogpImportSecondary());
  _phase->setWordWrap(true);
  layout->addWidget(_phase);
  layout->addSpacing(14);

  _list = new QFrame;
  _list->setObjectName(QStringLiteral("ogpImportListArea"));
  _list->setStyleSheet(QStringLiteral("#ogpImportListArea { background: %1; border: 1px solid rgba(255,255,255,15); "
                                      "border-radius: 10px; }")
                           .arg(listAreaBack().name()));
  auto* area = new QVBoxLayout(_list);
  area->setContentsMargins(0, 0, 0, 0);
  _preparing = ogpImportLabel(QStringLiteral("正在准备…"), 12, 400, ogpImportSecondary());
  _preparing->setAlignment(Qt::AlignCenter);
  _preparing->setContentsMargins(0, 14, 0, 16);
  area->addWidget(_preparing);
  _imageList = new OgpImportImageList(kOgpImportListMaxHeight);
  area->addWidget(_imageList);
  layout->addWidget(_list);

  connect(&controller, &OgpImportProgressController::changed, this, &OgpImportProgressDialog::_rebuild);
  // The signal reports later changes only, so this first call shows whatever the controller
  // already holds.
  _rebuild();
}

void OgpImportProgressDialog::_rebuild() {
  // The pointer turns null when the controller is destroyed; the dialog then keeps its last texts
  // and rows.
  if (!_controller) return;
  _contentTitle->setText(ogpImportContentTitle(_controller->registeredCount(), _controller->finishedCount(),
                                               _controller->failedCount()));
  _phase->setText(_controller->phaseMessage());
  // A hidden label takes no height in the layout, so an empty phase leaves just the fixed spacings
  // around it.
  _phase->setVisible(!_controller->phaseMessage().isEmpty());
  const std::vector<OgpImportImageItem> items = _controller->itemsInOrder();
  // The preparing line and the list share one framed area, and the opposite conditions show
  // exactly one of them.
  _preparing->setVisible(items.empty());
  _imageList->setVisible(!items.empty());
  // The whole list can be passed on each change because setItems compares every item with the one
  // last shown and updates only the rows that differ.
  _imageList->setItems(items);
}

QCoro::Task<> OgpImportProgressDialog::handleClose() {
  if (!_controller || _controller->isCancelRequested()) co_return;
  // The import may end and the dialog be deleted while the question is still open. The test of
  // self must therefore come before _onCancel, which is a member and would be read from a
  // destroyed object otherwise.
  QPointer<OgpImportProgressDialog> self(this);
  auto asking = _confirm(this);
  const bool confirmed = co_await asking;
  if (confirmed && self && _onCancel) _onCancel();
}
