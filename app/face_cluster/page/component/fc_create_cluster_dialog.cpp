/*
 * Asks for the name of a new person, starting from a suggested one. Each button ends the dialog's
 * route, "创建" with the trimmed text and "取消" with no value, and `show` turns that result into two
 * nested optionals: the outer tells whether the user confirmed, the inner whether a name was
 * given.
 */
#include "face_cluster/page/component/fc_create_cluster_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

FcCreateClusterDialog::FcCreateClusterDialog(const QString& defaultName, QWidget* parent) : ContentDialog(parent) {
  setTitle(QStringLiteral("创建新人物"));
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("人物姓名"), body.get()));
  _field = new QLineEdit(defaultName, body.get());
  _field->setPlaceholderText(QStringLiteral("输入人物姓名（可选）"));
  layout->addWidget(_field);
  setBody(std::move(body));
  // The tuples carry the addresses of the member pointers, so one loop can fill both. Each pointer
  // is stored before the button is moved into the dialog, as the local owner is empty afterwards.
  for (auto [button, text, style] : {std::tuple{&_cancel, QStringLiteral("取消"), app_style_names::kPlainButton},
                                     std::tuple{&_create, QStringLiteral("创建"), app_style_names::kFilledButton}}) {
    auto made = std::make_unique<QPushButton>(text);
    made->setObjectName(QString::fromLatin1(style));
    *button = made.get();
    addAction(dialogActionSized(std::move(made)));
  }
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_create, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this, _field->text().trimmed()); });
  setBounds(368, std::nullopt);
  // Focus is set on the next turn of the event loop, after the constructor has finished. With the
  // field as context object, the call is dropped if the field is destroyed first.
  QTimer::singleShot(0, _field, [field = _field] { field->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<std::optional<QString>>> FcCreateClusterDialog::show(QWidget* context, QString defaultName) {
  auto shown = showMyDialog(context, std::make_unique<FcCreateClusterDialog>(defaultName));
  const DialogResult result = co_await shown;
  if (!result) co_return std::nullopt;
  const QString name = result->toString();
  // The inner optional is built explicitly because a bare `nullopt` here would read as cancelled.
  co_return name.isEmpty() ? std::optional<QString>() : std::optional<QString>(name);
}
