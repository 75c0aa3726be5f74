/*
 * Builds a dialog for a face's name and, when row bounds are given, its row. The answer leaves the
 * dialog as a QVariantMap packed by the callback in the constructor, and ask unpacks it into a
 * GprGroupFaceEdit, so both must use the same keys. Without bounds there is no stepper and no
 * "row" key, and the edit's row stays empty.
 */
#include "group_photo_roster/page/detail/gpr_group_face_edit_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantMap>
#include <QVBoxLayout>

#include "group_photo_roster/page/detail/gpr_row_stepper.h"
#include "group_photo_roster/page/detail/gpr_text_answer_actions.h"
#include "page/component/common/dialog_route.h"

GprGroupFaceEditDialog::GprGroupFaceEditDialog(const QString& name, const std::optional<QString>& seatLabel,
                                               std::optional<std::int64_t> faceRow,
                                               std::optional<std::pair<std::int64_t, std::int64_t>> rowBounds,
                                               QWidget* parent)
    : ContentDialog(parent), _bounds(rowBounds) {
  // A face without a row starts on the first allowed one: bounds 2 to 6 give 2. The 1 used without
  // bounds is not shown, as no stepper is built.
  _row = faceRow.value_or(_bounds ? _bounds->first : 1);
  setTitle(QStringLiteral("编辑"));
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  _place = new QLabel(seatLabel ? QStringLiteral("当前位置：") + *seatLabel
                                : QStringLiteral("在合影中尚无排位（未完成识别）"),
                      body.get());
  column->addWidget(_place);
  if (_bounds) {
    column->addWidget(new QLabel(QStringLiteral("排号"), body.get()));
    _stepper = new GprRowStepper(_row, _bounds->first, _bounds->second,
                                 [](std::int64_t row) { return QStringLiteral("第 %1 排").arg(row); }, body.get());
    column->addWidget(_stepper);
  }
  column->addWidget(new QLabel(QStringLiteral("姓名"), body.get()));
  _field = new QLineEdit(name, body.get());
  _field->setPlaceholderText(QStringLiteral("输入姓名"));
  column->addWidget(_field);
  // Ownership of the body moves here, but the widget itself stays where it is, so the pointers
  // kept to its children remain valid.
  setBody(std::move(body));
  // The callback reads the widgets when it is called, not now, and so picks up the typed name and
  // the chosen row.
  const GprTextAnswerActions actions = gprAddTextAnswerActions(*this, *_field, [this] {
    QVariantMap answer{{QStringLiteral("name"), _field->text()}};
    if (_stepper) answer.insert(QStringLiteral("row"), QVariant::fromValue(_stepper->value()));
    return QVariant(answer);
  });
  _cancel = actions.cancel;
  _confirm = actions.confirm;
}

QCoro::Task<std::optional<GprGroupFaceEdit>> GprGroupFaceEditDialog::ask(QWidget& page,
                                                                         std::unique_ptr<GprGroupFaceEditDialog> dialog) {
  const DialogResult result = co_await showMyDialog(&page, std::move(dialog));
  // A missing result and an invalid variant both count as no edit.
  if (!result || !result->isValid()) co_return std::nullopt;
  const QVariantMap answer = result->toMap();
  GprGroupFaceEdit edit{.row = std::nullopt, .name = answer.value(QStringLiteral("name")).toString()};
  if (answer.contains(QStringLiteral("row"))) edit.row = answer.value(QStringLiteral("row")).toLongLong();
  co_return edit;
}
