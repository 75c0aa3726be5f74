#include "pick_photo/page/presets/pp_new_preset_dialog.h"

#include <QPushButton>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/settings_text_box.h"

PpNewPresetDialog::PpNewPresetDialog(QWidget* parent) : ContentDialog(parent) {
  setTitle(QStringLiteral("新建选片预设"), 20);
  setBounds(kMaxWidth, std::nullopt);
  auto name = std::make_unique<SettingsTextBox>(
      SettingsTextBoxOptions{.placeholder = QStringLiteral("预设名称"), .autofocus = true});
  _name = name.get();
  _name->setFixedHeight(40);
  setBody(std::move(name));
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(_name->field());
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _cancel->setFocusPolicy(Qt::NoFocus);  // the text box keeps the focus and its Enter
  connect(_cancel, &QPushButton::clicked, this, &PpNewPresetDialog::closeDialog);
  _create = addStyledAction(QStringLiteral("创建"), app_style_names::kFilledButton);
  _create->setFocusPolicy(Qt::NoFocus);
  connect(_create, &QPushButton::clicked, this, &PpNewPresetDialog::createRequested);
}

QString PpNewPresetDialog::enteredName() const { return _name->field()->text().trimmed(); }

void PpNewPresetDialog::closeDialog() { DialogRoute::finishOf(this); }

bool PpNewPresetDialog::isOpen() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}
