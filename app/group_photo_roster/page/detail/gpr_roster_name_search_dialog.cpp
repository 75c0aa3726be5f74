#include "group_photo_roster/page/detail/gpr_roster_name_search_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kSearchDialogWidth = 368;

}  // namespace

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
  if (!query.trimmed().isEmpty()) {
    _clear = addStyledAction(QStringLiteral("清除筛选"), app_style_names::kPlainButton);
    connect(_clear, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this, QString()); });
  }
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  const auto confirm = [this] { DialogRoute::finishOf(this, _field->text().trimmed()); };
  connect(_confirm, &QPushButton::clicked, this, confirm);
  connect(_field, &QLineEdit::returnPressed, this, confirm);
  setBounds(kSearchDialogWidth, std::nullopt);
  QTimer::singleShot(0, _field, [field = _field] { field->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<QString>> GprRosterNameSearchDialog::ask(QWidget& page, const QString& query) {
  const DialogResult result = co_await showMyDialog(&page, std::make_unique<GprRosterNameSearchDialog>(query));
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toString();
}
