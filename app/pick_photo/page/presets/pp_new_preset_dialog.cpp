/*
 * Reports the wish to create a preset without acting on it: the create button only emits
 * createRequested and leaves the dialog open, while cancel finishes its route.
 */
#include "pick_photo/page/presets/pp_new_preset_dialog.h"

#include <QPushButton>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/settings_text_box.h"
#include "pick_photo/page/package/pp_name_entry_dialog.h"

PpNewPresetDialog::PpNewPresetDialog(QWidget* parent) : ContentDialog(parent) {
  setTitle(QStringLiteral("新建选片预设"), 20);
  setBounds(kMaxWidth, std::nullopt);
  const PpNameBody body = ppFocusedNameBody(*this, {}, QStringLiteral("预设名称"));
  _name = body.box;
  _cancel = body.cancel;
  connect(_cancel, &QPushButton::clicked, this, &PpNewPresetDialog::closeDialog);
  _create = addStyledAction(QStringLiteral("创建"), app_style_names::kFilledButton);
  // Keeps the keyboard focus in the name box when the button is clicked.
  _create->setFocusPolicy(Qt::NoFocus);
  connect(_create, &QPushButton::clicked, this, &PpNewPresetDialog::createRequested);
}

// A name of blanks comes back empty, and createRequested is emitted all the same.
QString PpNewPresetDialog::enteredName() const { return _name->field()->text().trimmed(); }

void PpNewPresetDialog::closeDialog() { DialogRoute::finishOf(this); }

// False both before the dialog has a route and after that route has finished.
bool PpNewPresetDialog::isOpen() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}
