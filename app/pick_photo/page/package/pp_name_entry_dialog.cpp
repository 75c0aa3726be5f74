#include "pick_photo/page/package/pp_name_entry_dialog.h"

#include <QPushButton>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/settings_text_box.h"

PpNameEntryDialog::PpNameEntryDialog(PpNameEntryOptions options, QWidget* parent)
    : ContentDialog(parent), _blankStaysOpen(options.blankStaysOpen) {
  setTitle(options.title, 18);
  setBounds(kMaxWidth, std::nullopt);
  auto name = std::make_unique<SettingsTextBox>(
      SettingsTextBoxOptions{.text = options.text, .placeholder = options.placeholder, .autofocus = true});
  _name = name.get();
  _name->setFixedHeight(40);
  setBody(std::move(name));
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(_name->field());
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _cancel->setFocusPolicy(Qt::NoFocus);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  _confirm = addStyledAction(options.confirmText, app_style_names::kFilledButton);
  _confirm->setFocusPolicy(Qt::NoFocus);
  connect(_confirm, &QPushButton::clicked, this, &PpNameEntryDialog::_confirmName);
}

void PpNameEntryDialog::_confirmName() {
  const QString name = _name->field()->text().trimmed();
  if (name.isEmpty()) {
    if (!_blankStaysOpen) DialogRoute::finishOf(this);
    return;
  }
  DialogRoute::finishOf(this, QVariant(name));
}

QCoro::Task<std::optional<QString>> PpNameEntryDialog::ask(QWidget* context, PpNameEntryOptions options) {
  const DialogResult result = co_await showMyDialog(context, std::make_unique<PpNameEntryDialog>(std::move(options)));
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
