/*
 * Picks the widget to show the alert over and waits for it, holding that widget weakly through a
 * QPointer.
 */
#include "page/component/common/ai_image_size_constraint_dialog.h"

#include <QPointer>

#include "page/component/common/view_util_dialogs.h"
#include "utils/app_overlay_context.h"

QCoro::Task<> showAiImageSizeConstraintDialog(QWidget* context, QString text) {
  QPointer<QWidget> shownOver = context != nullptr ? context : appOverlayContext();
  if (!shownOver) co_return;
  co_await ViewUtilDialogs::showAlertDialog(shownOver, text);
}
