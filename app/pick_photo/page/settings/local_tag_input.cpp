#include "pick_photo/page/settings/local_tag_input.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/settings_text_box.h"
#include "pick_photo/page/settings/pp_tag_list_text.h"

LocalTagInput::LocalTagInput(std::function<void(QString)> onTag, QWidget* parent)
    : QWidget(parent), _onTag(std::move(onTag)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(30);
  _box = new SettingsTextBox(
      {.placeholder = QStringLiteral("输入4字以内的标签"), .autofocus = true, .maxLength = kMaxTyped}, this);
  _box->setFixedHeight(40);
  column->addWidget(_box);
  _confirm = new QPushButton(QStringLiteral("确定"), this);
  _confirm->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  _confirm->setFixedSize(100, 28);
  column->addWidget(_confirm, 0, Qt::AlignHCenter);
  connect(_confirm, &QPushButton::clicked, this, &LocalTagInput::_confirmEntry);
  connect(_box->field(), &QLineEdit::returnPressed, this, &LocalTagInput::_confirmEntry);
}

void LocalTagInput::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The dialog takes the focus once it has placed its content: the box takes it back after that.
  QTimer::singleShot(0, _box->field(), [field = _box->field()] { field->setFocus(Qt::OtherFocusReason); });
}

void LocalTagInput::_confirmEntry() {
  const std::optional<QString> tag = ppEnteredTag(_box->field()->text());
  if (!tag) return;
  // The callback may rebuild whatever opened this dialog: close first, then hand the tag over.
  const auto onTag = _onTag;
  DialogRoute::finishOf(this);
  if (onTag) onTag(*tag);
}

QCoro::Task<> LocalTagInput::open(QWidget* context, std::function<void(QString)> onTag) {
  CommonDialogOptions options;
  options.width = kMaxSide;
  options.height = kMaxSide;
  options.title = QStringLiteral("添加标签");
  auto dialog = std::make_unique<CommonDialog>(std::move(options), std::make_unique<LocalTagInput>(std::move(onTag)));
  co_await showCommonDialog(context, std::move(dialog));
}
