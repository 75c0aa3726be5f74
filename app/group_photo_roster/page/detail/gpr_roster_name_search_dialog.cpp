/*
 * Builds the keyword dialog and turns its result into an optional text. The shared helper adds
 * cancel and confirm and wires Enter, so it needs the field to exist already; ask then tells an
 * empty answer from no answer.
 */
#include "group_photo_roster/page/detail/gpr_roster_name_search_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "group_photo_roster/page/detail/gpr_text_answer_actions.h"
#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

GprRosterNameSearchDialog::GprRosterNameSearchDialog(const QString& query, QWidget* parent) : ContentDialog(parent) {
  setTitle(QStringLiteral("按名字搜索"));
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* line = new QLabel(QStringLiteral("仅显示姓名包含关键词的人物；留空并确定可取消筛选。"), body.get());
  line->setWordWrap(true);
  column->addWidget(line);
  column->addWidget(new QLabel(QStringLiteral("关键词"), body.get()));
  _field = new QLineEdit(query, body.get());
  _field->setPlaceholderText(QStringLiteral("输入姓名中的文字"));
  column->addWidget(_field);
  setBody(std::move(body));
  // A query of blanks counts as no filter, so there is nothing to clear.
  if (!query.trimmed().isEmpty()) {
    _clear = addStyledAction(QStringLiteral("清除筛选"), app_style_names::kPlainButton);
    // An empty QString still makes a valid QVariant, which is how ask tells "remove the filter"
    // from "leave it as it is".
    connect(_clear, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this, QString()); });
  }
  const GprTextAnswerActions actions = gprAddTextAnswerActions(*this, *_field);
  _cancel = actions.cancel;
  _confirm = actions.confirm;
}

QCoro::Task<std::optional<QString>> GprRosterNameSearchDialog::ask(QWidget& page, const QString& query) {
  const DialogResult result = co_await showMyDialog(&page, std::make_unique<GprRosterNameSearchDialog>(query));
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toString();
}
