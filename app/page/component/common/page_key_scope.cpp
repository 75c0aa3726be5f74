#include "page/component/common/page_key_scope.h"

#include <QApplication>
#include <QKeyEvent>

#include "page/component/common/text_input_focus.h"

PageKeyScope::PageKeyScope(QWidget& page, Handler handler) : _page(&page), _handler(std::move(handler)) {
  qApp->installEventFilter(this);
}

PageKeyScope::~PageKeyScope() { qApp->removeEventFilter(this); }

bool PageKeyScope::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  if (!_handler || !takesKeysFor(watched)) return false;
  return _handler(static_cast<QKeyEvent&>(*event));
}

// The window gives a key to its focused widget, or to itself without one; a key the receiver ignores is then
// offered to its parents, which this scope does not answer again.
bool PageKeyScope::takesKeysFor(const QObject* receiver) const {
  if (!_page || !_page->isVisible()) return false;
  QWidget* window = _page->window();
  QWidget* focus = window->focusWidget();
  if (receiver != (focus != nullptr ? focus : window)) return false;
  if (focus != nullptr && focus != _page && !_page->isAncestorOf(focus)) return false;
  return !isTextInput(focus);
}
