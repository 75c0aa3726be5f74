/*
 * Filters the application's events and updates the key state before calling the handler, which can
 * therefore read isSpaceDown().
 */
#include "optimal_group_photo/preview/ogp_space_key_watcher.h"

#include <QCoreApplication>
#include <QKeyEvent>

OgpSpaceKeyWatcher::OgpSpaceKeyWatcher(std::function<void()> onSpaceKey, QObject* parent)
    : QObject(parent), _onSpaceKey(std::move(onSpaceKey)) {
  QCoreApplication::instance()->installEventFilter(this);
}

OgpSpaceKeyWatcher::~OgpSpaceKeyWatcher() {
  // The application object may already be gone when the watcher is destroyed.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool OgpSpaceKeyWatcher::eventFilter(QObject*, QEvent* event) {
  const QEvent::Type type = event->type();
  // Once the application is inactive the release may go elsewhere, which would leave Space down;
  // the handler is not called here.
  if (type == QEvent::ApplicationDeactivate) {
    _down = false;
  } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // One key event may pass several objects (window, focus widget); counting each again is harmless.
    if (key->key() == Qt::Key_Space) {
      if (type == QEvent::KeyPress) {
        _down = true;
      } else if (!key->isAutoRepeat()) {
        _down = false;
      }
      if (_onSpaceKey) _onSpaceKey();
    }
  }
  return false;  // never consumed
}
