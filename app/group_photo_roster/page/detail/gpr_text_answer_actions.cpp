/*
 * Adds cancel and confirm to a text dialog and lets the button and Enter share one confirming
 * handler, which computes the answer only when it runs.
 */
#include "group_photo_roster/page/detail/gpr_text_answer_actions.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "page/component/common/app_style.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kTextDialogWidth = 368;

}  // namespace

GprTextAnswerActions gprAddTextAnswerActions(ContentDialog& dialog, QLineEdit& field,
                                             std::function<QVariant()> answer) {
  GprTextAnswerActions actions{
      .cancel = dialog.addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton),
      .confirm = dialog.addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton),
  };
  ContentDialog* const owner = &dialog;
  QLineEdit* const source = &field;
  QObject::connect(actions.cancel, &QPushButton::clicked, owner, [owner] { DialogRoute::finishOf(owner); });
  // The default has to be in place before the handler below copies the function; an empty one
  // would throw when called.
  if (!answer) answer = [source] { return QVariant(source->text().trimmed()); };
  const auto confirm = [owner, answer] { DialogRoute::finishOf(owner, answer()); };
  QObject::connect(actions.confirm, &QPushButton::clicked, owner, confirm);
  QObject::connect(source, &QLineEdit::returnPressed, owner, confirm);
  dialog.setBounds(kTextDialogWidth, std::nullopt);
  // Put off until the event loop runs again, since the dialog is still being built here; with the
  // field as context, the call is dropped if the field goes first.
  QTimer::singleShot(0, source, [source] { source->setFocus(Qt::OtherFocusReason); });
  return actions;
}
