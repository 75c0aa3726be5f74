/*
 * Asks how text on single photos is to be recognised and hands the answer back as an optional
 * bool. The constructor builds two captioned radio buttons and two action buttons. The start
 * button closes the route with the state of the fast choice, the cancel button without a value,
 * and ask maps these endings to true, false or none.
 */
#include "group_photo_roster/page/detail/gpr_ocr_mode_dialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kOcrModeDialogWidth = 368;

// A choice with its name at 14 pixels and a dimmed line at 11 under it.
QRadioButton* choice(const QString& name, const QString& line, QVBoxLayout* column, QWidget* parent) {
  auto* button = new QRadioButton(name, parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QRadioButton { color: white; font-size: 14px; background: transparent; }"));
  auto* note = new QLabel(line, parent);
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.5); font-size: 11px; background: transparent;"
                                     " margin-left: 24px;"));
  column->addWidget(button);
  column->addWidget(note);
  return button;
}

}  // namespace

GprOcrModeDialog::GprOcrModeDialog(QWidget* parent) : ContentDialog(parent) {
  setTitle(QStringLiteral("OCR 识别方式"), 20);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* line = new QLabel(QStringLiteral("请选择本次导入单人照时的文字识别模式。"), body.get());
  line->setWordWrap(true);
  line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); background: transparent;"));
  column->addWidget(line);
  _fast = choice(QStringLiteral("快速识别"), QStringLiteral("速度较快；手写等复杂场景准确率可能略低。"), column, body.get());
  _accurate = choice(QStringLiteral("高精识别"), QStringLiteral("更准确、更慢。"), column, body.get());
  // The group makes the two choices exclusive, and with _fast checked below one of them is on from
  // the start, so reading _fast alone tells which was chosen.
  auto* group = new QButtonGroup(body.get());
  group->addButton(_fast);
  group->addButton(_accurate);
  _fast->setChecked(true);
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _start = addStyledAction(QStringLiteral("开始导入"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_start, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this, QVariant(_fast->isChecked())); });
  setBounds(kOcrModeDialogWidth, std::nullopt);
}

QCoro::Task<std::optional<bool>> GprOcrModeDialog::ask(QWidget& page) {
  const DialogResult result = co_await showMyDialog(&page, std::make_unique<GprOcrModeDialog>());
  // Validity tells cancel from accurate: QVariant(false) is valid and comes back as false, whereas
  // a route finished without a value gives none here. Testing toBool alone would take a cancel for
  // the accurate choice.
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toBool();
}
