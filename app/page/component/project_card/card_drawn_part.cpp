#include "page/component/project_card/card_drawn_part.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QWidget>

void passOverInWindowPaint(QWidget& widget, bool passOver) {
  if (!passOver) {
    widget.setUpdatesEnabled(true);
    return;
  }
  // setUpdatesEnabled(false) would turn off the updates of every widget inside as well, and a widget whose
  // updates are off is left out when it or its holder is rendered, as the card does to draw them. Only the
  // part's own are turned off (the window's paint passes over a widget whose updates are off, and all it
  // holds), and kept off when an ancestor's are turned on again.
  widget.setAttribute(Qt::WA_ForceUpdatesDisabled);
  widget.setAttribute(Qt::WA_UpdatesDisabled);
}

CardDrawnPart::CardDrawnPart(QWidget& part, std::function<void()> changed)
    : QObject(&part), _part(part), _changed(std::move(changed)) {
  _watch(part);
  passOverInWindowPaint(part, true);
}

void CardDrawnPart::_watch(QObject& object) {
  object.installEventFilter(this);
  for (QObject* child : object.children()) {
    if (child->isWidgetType()) _watch(*child);
  }
}

void CardDrawnPart::paint(QPainter& painter, QWidget& host) const {
  for (QObject* child : _part.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow() || widget->isHidden()) continue;
    widget->render(&painter, widget->mapTo(&host, QPoint(0, 0)), QRegion(), QWidget::DrawChildren);
  }
}

bool CardDrawnPart::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType()) {
        _watch(*child);
      }
      _changed();
      break;
    case QEvent::ChildRemoved:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ActivationChange:
      _changed();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
