/*
 * Builds the styled button and passes its ownership on with the action row, so callers get a
 * pointer to connect to but not to delete.
 */
#include "optimal_group_photo/page/dialogs/ogp_dialog_parts.h"

#include <QPushButton>

#include <memory>

#include "page/component/common/content_dialog.h"

QPushButton* ogpDialogActionButton(ContentDialog& dialog, const QString& text, const char* styleName) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(38);
  // Taken before the move, which leaves `button` null.
  QPushButton* raw = button.get();
  dialog.addAction(dialogActionSized(std::move(button)));
  return raw;
}
