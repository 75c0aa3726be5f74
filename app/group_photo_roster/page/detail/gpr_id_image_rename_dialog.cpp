/*
 * Builds the small form for renaming one single photo and runs it as an awaitable question. The
 * constructor lays out the place line and the name field and lets gprAddTextAnswerActions add the
 * two answer buttons; ask opens the dialog over the page and turns its DialogResult into an
 * optional string.
 */
#include "group_photo_roster/page/detail/gpr_id_image_rename_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "group_photo_roster/page/detail/gpr_text_answer_actions.h"
#include "page/component/common/dialog_route.h"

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
  const GprTextAnswerActions actions = gprAddTextAnswerActions(*this, *_field);
  _cancel = actions.cancel;
  _confirm = actions.confirm;
}

QCoro::Task<std::optional<QString>> GprIdImageRenameDialog::ask(QWidget& page, const QString& name,
                                                                const std::optional<QString>& seatLabel) {
  const DialogResult result = co_await showMyDialog(&page, std::make_unique<GprIdImageRenameDialog>(name, seatLabel));
  // A missing or invalid result means no answer. A valid but empty string still comes back as an
  // answer, so the caller has to deal with blank names.
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toString();
}
