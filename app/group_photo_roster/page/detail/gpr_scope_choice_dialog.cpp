/*
 * Builds a two-way question from a GprScopeChoice and reports whether the second option was
 * checked. The caller makes the dialog and hands it to askSecond, which shows it, waits for the
 * result and maps it to an optional bool.
 */
#include "group_photo_roster/page/detail/gpr_scope_choice_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kScopeDialogWidth = 368;

}  // namespace

GprScopeChoiceDialog::GprScopeChoiceDialog(const GprScopeChoice& choice, QWidget* parent) : ContentDialog(parent) {
  setTitle(choice.title, 20);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* line = new QLabel(choice.line, body.get());
  line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); background: transparent;"));
  column->addWidget(line);
  auto* choices = new QHBoxLayout();
  _first = new QRadioButton(choice.firstLabel, body.get());
  _second = new QRadioButton(choice.secondLabel, body.get());
  for (QRadioButton* option : {_first, _second}) {
    option->setCursor(Qt::PointingHandCursor);
    option->setStyleSheet(QStringLiteral("QRadioButton { color: white; background: transparent; }"
                                         "QRadioButton:disabled { color: rgba(255,255,255,0.3); }"));
    choices->addWidget(option);
  }
  choices->addStretch();
  column->addLayout(choices);
  // Makes the two options exclusive, so reading the second one alone is enough for the answer; the
  // group is a child of the body and goes with it.
  auto* group = new QButtonGroup(body.get());
  group->addButton(_first);
  group->addButton(_second);
  // A start on the second option counts only if that option is offered; otherwise the first is
  // checked, so a disabled option is not the initial answer.
  _second->setEnabled(choice.secondOffered);
  (choice.secondOffered && choice.startOnSecond ? _second : _first)->setChecked(true);
  setBody(std::move(body));

  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  // The state is read at the click. An unchecked second option sends a valid QVariant holding
  // false, which askSecond keeps apart from an invalid or absent result.
  connect(_confirm, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this, QVariant(_second->isChecked())); });
  setBounds(kScopeDialogWidth, std::nullopt);
}

QCoro::Task<std::optional<bool>> GprScopeChoiceDialog::askSecond(QWidget& page,
                                                                 std::unique_ptr<GprScopeChoiceDialog> dialog) {
  const DialogResult result = co_await showMyDialog(&page, std::move(dialog));
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toBool();
}
