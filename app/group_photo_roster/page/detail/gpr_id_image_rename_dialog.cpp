#include "group_photo_roster/page/detail/gpr_id_image_rename_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kRenameDialogWidth = 368;

}  // namespace

GprIdImageRenameDialog::GprIdImageRenameDialog(const QString& name, const std::optional<QString>& seatLabel,
                                               QWidget* parent)
    : ContentDialog(parent) {
  setTitle(QStringLiteral("编辑姓名"));
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  _place = new QLabel(seatLabel ? QStringLiteral("在合影中：") + *seatLabel : QStringLiteral("未匹配到合影中的人脸"),
                      body.get());
  column->addWidget(_place);
  column->addWidget(new QLabel(QStringLiteral("姓名"), body.get()));
  _field = new QLineEdit(name, body.get());
  _field->setPlaceholderText(QStringLiteral("输入姓名"));
  column->addWidget(_field);
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  const auto confirm = [this] { DialogRoute::finishOf(this, _field->text().trimmed()); };
  connect(_confirm, &QPushButton::clicked, this, confirm);
  connect(_field, &QLineEdit::returnPressed, this, confirm);
  setBounds(kRenameDialogWidth, std::nullopt);
  QTimer::singleShot(0, _field, [field = _field] { field->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<QString>> GprIdImageRenameDialog::ask(QWidget& page, const QString& name,
                                                                const std::optional<QString>& seatLabel) {
  const DialogResult result = co_await showMyDialog(&page, std::make_unique<GprIdImageRenameDialog>(name, seatLabel));
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toString();
}
