#include "group_photo_roster/page/detail/gpr_assist_naming_scope_dialog.h"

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

GprAssistNamingScopeDialog::GprAssistNamingScopeDialog(int placedFaces, int unnamedPlacedFaces, QWidget* parent)
    : ContentDialog(parent) {
  setTitle(QStringLiteral("协助命名导出"), 20);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* line = new QLabel(QStringLiteral("请选择要导出的人员范围。"), body.get());
  line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); background: transparent;"));
  column->addWidget(line);
  auto* choices = new QHBoxLayout();
  _all = new QRadioButton(QStringLiteral("全部（%1 人）").arg(placedFaces), body.get());
  _unnamed = new QRadioButton(QStringLiteral("未命名（%1 人）").arg(unnamedPlacedFaces), body.get());
  for (QRadioButton* choice : {_all, _unnamed}) {
    choice->setCursor(Qt::PointingHandCursor);
    choice->setStyleSheet(QStringLiteral("QRadioButton { color: white; background: transparent; }"
                                         "QRadioButton:disabled { color: rgba(255,255,255,0.3); }"));
    choices->addWidget(choice);
  }
  choices->addStretch();
  column->addLayout(choices);
  auto* group = new QButtonGroup(body.get());
  group->addButton(_all);
  group->addButton(_unnamed);
  _all->setChecked(true);
  _unnamed->setEnabled(unnamedPlacedFaces > 0);
  setBody(std::move(body));

  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, [this] {
    DialogRoute::finishOf(this, QVariant(_unnamed->isChecked() ? static_cast<int>(GprAssistNamingScope::unnamedOnly)
                                                               : static_cast<int>(GprAssistNamingScope::all)));
  });
  setBounds(kScopeDialogWidth, std::nullopt);
}

QCoro::Task<std::optional<GprAssistNamingScope>> GprAssistNamingScopeDialog::ask(QWidget& page, int placedFaces,
                                                                                 int unnamedPlacedFaces) {
  const DialogResult result =
      co_await showMyDialog(&page, std::make_unique<GprAssistNamingScopeDialog>(placedFaces, unnamedPlacedFaces));
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return static_cast<GprAssistNamingScope>(result->toInt());
}
