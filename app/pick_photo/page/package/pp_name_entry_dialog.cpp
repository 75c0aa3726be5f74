/*
 * Asks the user for one name and hands the outcome to a waiting coroutine as an optional string.
 * The constructor puts the text box and the two buttons together, ask() shows the dialog and
 * suspends, and a button press ends the wait by finishing the dialog's route with or without a
 * value. ppFocusedNameBody works on any ContentDialog, so another dialog can take the same body
 * and add its own confirming button.
 */
#include "pick_photo/page/package/pp_name_entry_dialog.h"

#include <QPushButton>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/settings_text_box.h"

PpNameEntryDialog::PpNameEntryDialog(PpNameEntryOptions options, QWidget* parent)
    : ContentDialog(parent), _blankStaysOpen(options.blankStaysOpen) {
  setTitle(options.title, 18);
  setBounds(kMaxWidth, std::nullopt);
  const PpNameBody body = ppFocusedNameBody(*this, options.text, options.placeholder);
  _name = body.box;
  _cancel = body.cancel;
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  _confirm = addStyledAction(options.confirmText, app_style_names::kFilledButton);
  _confirm->setFocusPolicy(Qt::NoFocus);
  connect(_confirm, &QPushButton::clicked, this, &PpNameEntryDialog::_confirmName);
}

PpNameBody ppFocusedNameBody(ContentDialog& dialog, const QString& text, const QString& placeholder) {
  auto name = std::make_unique<SettingsTextBox>(
      SettingsTextBoxOptions{.text = text, .placeholder = placeholder, .autofocus = true});
  // Taken before the move below, after which `name` is null; the dialog owns the box from then on
  // and this pointer only refers to it.
  SettingsTextBox* box = name.get();
  box->setFixedHeight(40);
  dialog.setBody(std::move(name));
  dialog.setFocusPolicy(Qt::StrongFocus);
  // With the proxy, focus given to the dialog itself lands in the text field.
  dialog.setFocusProxy(box->field());
  QPushButton* cancel = dialog.addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  cancel->setFocusPolicy(Qt::NoFocus);  // the text box keeps the focus and its Enter
  return {box, cancel};
}

void PpNameEntryDialog::_confirmName() {
  const QString name = _name->field()->text().trimmed();
  // Trimming comes first, so a text of spaces counts as blank. The route is finished at most once
  // on each path, and a blank never travels as a value.
  if (name.isEmpty()) {
    if (!_blankStaysOpen) DialogRoute::finishOf(this);
    return;
  }
  DialogRoute::finishOf(this, QVariant(name));
}

QCoro::Task<std::optional<QString>> PpNameEntryDialog::ask(QWidget* context, PpNameEntryOptions options) {
  const DialogResult result = co_await showMyDialog(context, std::make_unique<PpNameEntryDialog>(std::move(options)));
  // Closing without a value arrives here as an empty result, so a returned string has come through
  // _confirmName and has at least one character.
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

QCoro::Task<std::optional<QString>> ppAskServiceName(QWidget* context) {
  co_return co_await PpNameEntryDialog::ask(context, PpNameEntryOptions{.title = QStringLiteral("附赠服务"),
                                                                        .placeholder = QStringLiteral("服务名称"),
                                                                        .confirmText = QStringLiteral("添加"),
                                                                        .text = {},
                                                                        .blankStaysOpen = false});
}
