/*
 * Builds a dialog with one text field and two buttons and passes the trimmed text to an
 * asynchronous callback. The confirm button and, when saving, Enter lead to _submit, which waits
 * for the callback and closes the dialog on true. The dialog can be destroyed during that wait, so
 * a shared flag tells the resumed code whether it still exists.
 */
#include "portrait_retouch/page/presets/pr_preset_name_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/export_choice_rows.h"

PrPresetNameDialog::PrPresetNameDialog(PrPresetNameMode mode, QString initialName, OnSubmit onSubmit,
                                       std::function<void(const QString&)> warn, QWidget* parent)
    : ContentDialog(parent), _mode(mode), _onSubmit(std::move(onSubmit)), _warn(std::move(warn)) {
  setTitle(mode == PrPresetNameMode::Save ? QStringLiteral("保存预设") : QStringLiteral("重命名预设"), 20);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  if (mode == PrPresetNameMode::Save) column->addWidget(exportHeading(QStringLiteral("预设名称"), body.get()));
  _field = new QLineEdit(initialName, body.get());
  _field->setPlaceholderText(QStringLiteral("请输入预设名称"));
  _field->setFixedHeight(36);
  column->addWidget(_field);
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, [this] { _submit(); });
  if (mode == PrPresetNameMode::Save) connect(_field, &QLineEdit::returnPressed, this, [this] { _submit(); });
  setBounds(kMaxWidth, std::nullopt);
  // Focus is set from the event loop, once the constructor has returned; with _field as the
  // context the call is dropped if the field is gone by then.
  QTimer::singleShot(0, _field, [field = _field] { field->setFocus(); });
}

PrPresetNameDialog::~PrPresetNameDialog() { *_alive = false; }

QCoro::Task<> PrPresetNameDialog::_submit() {
  const QString name = _field->text().trimmed();
  if (name.isEmpty()) {
    if (_mode == PrPresetNameMode::Save && _warn) _warn(QStringLiteral("请输入预设名称"));
    co_return;
  }
  if (!_onSubmit) co_return;
  // This copy belongs to the coroutine and can be read after the dialog is gone, when the member
  // _alive no longer can.
  const std::shared_ptr<bool> alive = _alive;
  const bool accepted = co_await _onSubmit(name);
  if (*alive && accepted) DialogRoute::finishOf(this);
}
