/*
 * Shows the toolkit's colour picker inside the app's own dialog box and hands back the confirmed
 * colour. A spec supplies the title, the opacity choice and the smallest bounds;
 * askGprRosterColour builds the dialog from it, waits until it finishes and reads the result.
 */
#include "group_photo_roster/page/transparent/gpr_roster_colour_dialog.h"

#include <QColorDialog>
#include <QPushButton>
#include <memory>

#include "page/component/common/app_style.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"

GprRosterColourDialogSpec gprFontColourDialogSpec() {
  return {.title = QStringLiteral("字体颜色"), .withOpacity = false, .maxWidth = 614, .maxHeight = 560};
}

GprRosterColourDialogSpec gprShadowColourDialogSpec() {
  return {.title = QStringLiteral("阴影颜色"), .withOpacity = true, .maxWidth = 650, .maxHeight = 560};
}

QString gprColourPickerStyleSheet() {
  return QStringLiteral(
      "QColorDialog { background: transparent; color: #e5e5e5; }"
      "QColorDialog QLabel { color: #e5e5e5; background: transparent; }"
      "QColorDialog QLineEdit, QColorDialog QSpinBox { color: white; background: #2b2b2b;"
      " border: 1px solid transparent; border-radius: 4px; padding: 2px 4px; }");
}

QCoro::Task<std::optional<QColor>> askGprRosterColour(QWidget* context, QColor current, GprRosterColourDialogSpec spec) {
  auto content = std::make_unique<ContentDialog>();
  content->setTitle(spec.title, 18);
  // The picker's own buttons are left out because the box's two actions end the dialog.
  QColorDialog::ColorDialogOptions options = QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons;
  if (spec.withOpacity) options |= QColorDialog::ShowAlphaChannel;
  auto picker = std::make_unique<QColorDialog>(current);
  picker->setOptions(options);
  // Without the dialog window flag the picker is laid out as a child of the box and does not open
  // as a window.
  picker->setWindowFlags(Qt::Widget);
  picker->setStyleSheet(gprColourPickerStyleSheet());
  // The given bounds unless the toolkit's picker needs more: cut, its inputs would be out of reach.
  const QSize needed = picker->sizeHint() + QSize(48, 140);
  // With a size hint of 600 × 400 the need is 648 × 540, so the font colour's 614 × 560 becomes
  // 648 × 560.
  content->setBounds(std::max(spec.maxWidth, needed.width()), std::max(spec.maxHeight, needed.height()));
  // Taken before the move empties the pointer; the confirm handler reads the colour through it.
  QColorDialog* colours = picker.get();
  content->setBody(std::move(picker));
  QPushButton* cancel = content->addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  QPushButton* confirm = content->addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { DialogRoute::finishOf(cancel); });
  QObject::connect(confirm, &QPushButton::clicked, confirm, [confirm, colours] {
    DialogRoute::finishOf(confirm, QVariant::fromValue(colours->currentColor()));
  });
  const DialogResult result = co_await showMyDialog(context, std::move(content));
  // Cancel finishes without a value, so only a result that holds a colour gets past this check.
  if (!result || !result->canConvert<QColor>()) co_return std::nullopt;
  co_return result->value<QColor>();
}
