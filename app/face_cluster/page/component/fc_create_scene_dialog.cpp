/*
 * Asks for an optional scene name, with a field that starts empty. The buttons finish the dialog's
 * route with or without a value, and `show` awaits this and reports cancelling apart from
 * confirming without a name.
 */
#include "face_cluster/page/component/fc_create_scene_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

FcCreateSceneDialog::FcCreateSceneDialog(QWidget* parent) : ContentDialog(parent) {
  setTitle(QStringLiteral("创建新场景"));
  auto body = std::make_unique<QWidget>();
  // The layout and its widgets belong to the body, so handing the body over passes them along;
  // `_field` stays a plain pointer to a child.
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("场景名称"), body.get()));
  _field = new QLineEdit(body.get());
  _field->setPlaceholderText(QStringLiteral("可选，留空使用默认名称"));
  layout->addWidget(_field);
  setBody(std::move(body));
  auto cancel = std::make_unique<QPushButton>(QStringLiteral("取消"));
  cancel->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  // The pointer is taken before the move, since the dialog's actions receive the button itself;
  // the connections below need it.
  _cancel = cancel.get();
  addAction(dialogActionSized(std::move(cancel)));
  auto create = std::make_unique<QPushButton>(QStringLiteral("创建"));
  create->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  _create = create.get();
  addAction(dialogActionSized(std::move(create)));
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_create, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this, _field->text().trimmed()); });
  setBounds(368, std::nullopt);
  // Delayed until control is back in the event loop; the field is the timer's context, so the
  // lambda cannot run on a destroyed field.
  QTimer::singleShot(0, _field, [field = _field] { field->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<std::optional<QString>>> FcCreateSceneDialog::show(QWidget* context) {
  auto shown = showMyDialog(context, std::make_unique<FcCreateSceneDialog>());
  const DialogResult result = co_await shown;
  // No result means cancelled. A field of only spaces is trimmed to "" and still counts as
  // confirmed: the outer optional is set and the inner one is empty.
  if (!result) co_return std::nullopt;
  const QString name = result->toString();
  co_return name.isEmpty() ? std::optional<QString>() : std::optional<QString>(name);
}
