/*
 * Builds a title bar's row of buttons and turns their clicks into calls on the window, the dialog
 * route or the owner's callbacks. The constructor makes the buttons that the options permit, so
 * the minimise and maximise pointers stay null on a dialog's bar. The maximise symbol is read
 * afresh from the main controller at construction, on its changed signal and after a click.
 */
#include "page/component/window/window_buttons.h"

#include <QHBoxLayout>

#include "page/component/common/dialog_route.h"
#include "page/component/window/main_window_control.h"
#include "page/component/window/window_button.h"
#include "page/component/window/window_maximized_state.h"

WindowButtons::WindowButtons(WindowChrome chrome, WindowButtonsOptions options, QWidget* parent)
    : QWidget(parent), _chrome(std::move(chrome)), _options(std::move(options)) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  if (!_options.isDialog) {
    _minimise = new WindowButton(WindowSymbol::Minimise, this);
    connect(_minimise, &QAbstractButton::clicked, this, [this] {
      // The window is held by a QPointer and tested at each click, since it may be gone by then.
      if (_chrome.window && _chrome.window->window()) _chrome.window->window()->showMinimized();
    });
    row->addWidget(_minimise);
    if (_options.canMaximize) {
      _maximise = new WindowButton(WindowSymbol::Maximise, this);
      connect(_maximise, &QAbstractButton::clicked, this, &WindowButtons::toggleMaximised);
      row->addWidget(_maximise);
      // Connected only where the maximise button exists, because syncMaximiseSymbol() uses
      // _maximise without a null test.
      if (_chrome.mainController)
        connect(_chrome.mainController, &WindowMaximizedState::changed, this, &WindowButtons::syncMaximiseSymbol);
      syncMaximiseSymbol();
    }
  }
  _close = new WindowButton(WindowSymbol::Close, this);
  connect(_close, &QAbstractButton::clicked, this, &WindowButtons::close);
  row->addWidget(_close);
}

void WindowButtons::syncMaximiseSymbol() {
  const bool maximised = _chrome.mainController && _chrome.mainController->isMaximized();
  _maximise->setSymbol(maximised ? WindowSymbol::Restore : WindowSymbol::Maximise);
}

void WindowButtons::toggleMaximised() {
  if (!_chrome.window) return;
  // Without a main controller the flag counts as false, so a click asks for maximise and the
  // symbol stays Maximise.
  if (_chrome.mainController && _chrome.mainController->isMaximized()) {
    _chrome.window->restore();
  } else {
    _chrome.window->maximize();
  }
  syncMaximiseSymbol();
}

void WindowButtons::close() {
  if (_options.onClose) {
    _options.onClose();
    return;
  }
  if (_options.isDialog) {
    // The dialog the bar sits in, else the page.
    if (DialogRoute::finishOf(this)) return;
    // Reached when finishOf() returned false, so one click never closes both a dialog and a page.
    if (_chrome.popRoute) _chrome.popRoute();
    return;
  }
  if (_chrome.window && _chrome.window->window()) _chrome.window->window()->close();
}
