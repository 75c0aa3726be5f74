/*
 * Awaits one of two askers and returns its answer; `titleSize` reaches only the app's dialog, as a
 * custom asker gets just title and content.
 */
#include "pick_photo/page/pp_confirm.h"

#include "page/component/common/view_util_dialogs.h"

QCoro::Task<bool> ppConfirm(PpAsk custom, QWidget* context, QString title, QString content, int titleSize) {
  if (custom) {
    auto asking = custom(std::move(title), std::move(content));
    co_return co_await asking;
  }
  ConfirmDialogOptions options;
  options.content = std::move(content);
  options.titleSize = titleSize;
  auto asking = ViewUtilDialogs::askConfirmation(context, title, std::move(options));
  co_return co_await asking;
}
