// A shown test window, and the dialogs open over it.
#pragma once

#include <QWidget>

#include <memory>

#include "page/component/common/dialog_route.h"

namespace fc_page_test {

// A window the dialogs can open over, large enough for them.
inline std::unique_ptr<QWidget> shownTestWindow() {
  auto window = std::make_unique<QWidget>();
  window->resize(800, 600);
  window->show();
  return window;
}

// The open (not yet closed) dialog of this type over the window; null when there is none.
template <class Dialog>
Dialog* openDialogOver(const QWidget& window) {
  for (Dialog* dialog : window.findChildren<Dialog*>()) {
    const DialogRoute* route = DialogRoute::of(dialog);
    if (route != nullptr && !route->isFinished()) return dialog;
  }
  return nullptr;
}

}  // namespace fc_page_test
