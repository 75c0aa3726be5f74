#include "utils/chooser_type_ahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

bool endsTheQuestion(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

bool isPointerInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

}  // namespace

ChooserTypeAhead::ChooserTypeAhead() { QCoreApplication::instance()->installEventFilter(this); }

ChooserTypeAhead::~ChooserTypeAhead() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void ChooserTypeAhead::deliverTo(QWidget& chooser, QLineEdit& field) {
  _chooser = &chooser;
  _field = &field;
  chooser.activateWindow();
  field.setFocus(Qt::OtherFocusReason);
  _replayWhenFocused();
}

bool ChooserTypeAhead::_fieldFocused() const { return _field && _field->hasFocus(); }

void ChooserTypeAhead::_replayWhenFocused() {
  if (!_fieldFocused()) return;
  const std::vector<std::unique_ptr<QKeyEvent>> held = std::move(_held);
  _held.clear();
  for (const auto& key : held) _pass(*key);
}

bool ChooserTypeAhead::_inChooser(const QWidget& widget) const {
  // A popup of the chooser (a context menu) is a window of its own whose parent chain leads to it.
  for (const QWidget* at = &widget; at != nullptr; at = at->parentWidget()) {
    if (at == _chooser) return true;
  }
  return false;
}

void ChooserTypeAhead::_pass(const QKeyEvent& key) {
  if (!_field) return;
  std::unique_ptr<QEvent> copy(key.clone());
  _passing = true;
  QCoreApplication::sendEvent(_field, copy.get());
  _passing = false;
}

bool ChooserTypeAhead::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::FocusIn && watched == _field) {
    // Replayed after the focus has fully moved, so the field takes them as typed by the user.
    QMetaObject::invokeMethod(this, &ChooserTypeAhead::_replayWhenFocused, Qt::QueuedConnection);
    return false;
  }
  if (_chooser && isPointerInput(type)) {
    // The chooser stands in for a modal dialog: the window behind takes no clicks while it is open.
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && !_inChooser(*widget);
  }
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
  // A window's own copy of the event goes on to its focus widget, where it is judged.
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || _passing) return false;
  // Until the name field has the focus of an active window, Qt's dialog would overwrite what it is given with
  // the names its list selects, so keys for the chooser wait too.
  const bool ready = _fieldFocused();
  if (ready) _replayWhenFocused();
  if (ready && _inChooser(*widget)) return false;
  if (type == QEvent::ShortcutOverride) {
    event->accept();  // no shortcut of the window behind fires
    return true;
  }
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (type == QEvent::KeyPress && !endsTheQuestion(key)) {
    if (ready) {
      _pass(key);
    } else {
      _held.emplace_back(static_cast<QKeyEvent*>(key.clone()));
    }
  }
  return true;
}
