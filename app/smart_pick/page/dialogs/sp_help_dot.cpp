/*
 * Runs the tooltip from the dot's own events: entering starts a one-shot timer on the given clock,
 * and leaving, pressing or hiding drops it through _hideHelp(). _shown records whether the dot has
 * put up a tooltip that it must take down.
 */
#include "smart_pick/page/dialogs/sp_help_dot.h"

#include <QEvent>
#include <QToolTip>

SpHelpDot::SpHelpDot(QString help, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QLabel(QStringLiteral("i"), parent), _help(std::move(help)), _clock(std::move(clock)) {
  setFixedSize(kBoxSide, kBoxSide);
  setAlignment(Qt::AlignCenter);
  setAccessibleDescription(_help);
  // The 14-pixel ring inside the 20-pixel box.
  setStyleSheet(QStringLiteral("QLabel { color: rgba(255, 255, 255, 150); font-size: 10px; "
                               "border: 1px solid rgba(255, 255, 255, 120); border-radius: 7px; margin: 3px; }"));
}

SpHelpDot::~SpHelpDot() { _hideHelp(); }

bool SpHelpDot::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      _pending = _clock->singleShot(kTooltipDelayMs, [this] { _showHelp(); });
      break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
      _hideHelp();
      break;
    case QEvent::ToolTip:
      return true;  // the delay is ours, not the toolkit's
    default:
      break;
  }
  return QLabel::event(event);
}

void SpHelpDot::_showHelp() {
  _pending.reset();
  // The dot may have been hidden or left during the delay.
  if (!isVisible() || !underMouse()) return;
  QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), _help, this);
  _shown = true;
}

void SpHelpDot::_hideHelp() {
  _pending.reset();
  // The tooltip is shared by the whole application, so hideText() is called only after this dot
  // has put one up.
  if (!_shown) return;
  _shown = false;
  QToolTip::hideText();
}
