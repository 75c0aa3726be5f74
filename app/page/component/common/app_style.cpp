/*
 * Returns the whole style sheet as one raw string literal, unchanged. Its colours are written out
 * by hand and not taken from the app_style constants, so a colour changed there has to be changed
 * here too: kButtonBackground, 0xFF3A3A3C, is the #3A3A3C of the plain button. Selectors such as
 * #filledButton match object names, which app_style_names must spell the same way.
 */
#include "page/component/common/app_style.h"

QString appStyleSheet() {
  // Eight-digit colours put alpha first: #80FFFFFF is white at 128/255, about half.
  return QStringLiteral(R"(
QScrollArea > #qt_scrollarea_viewport, QScrollArea > #qt_scrollarea_viewport > QWidget { background: transparent; }
QToolTip { background: #2C2C2E; color: #FFFFFF; border: 1px solid #3B3B3B; padding: 4px 6px; }
QPushButton#filledButton { background: #2BC87F; color: #FFFFFF; border: none; border-radius: 4px; font-size: 15px; padding: 0 16px; }
QPushButton#filledButton:hover { background: #36D68B; }
QPushButton#filledButton:disabled { background: #3A3A3C; color: #80FFFFFF; }
QPushButton#plainButton { background: #3A3A3C; color: #FFFFFF; border: none; border-radius: 4px; font-size: 15px; padding: 0 16px; }
QPushButton#plainButton:hover { background: #48484A; }
QPushButton#plainButton:disabled { color: #80FFFFFF; }
QLabel#dialogTitle { font-weight: 600; }
QLabel#dialogBody { color: #B3FFFFFF; }
QMenuBar { background: #101012; border: none; border-bottom: 1px solid #232326; padding: 0 4px; }
QMenuBar::item { background: transparent; padding: 3px 10px; border-radius: 4px; }
QMenuBar::item:selected, QMenuBar::item:pressed { background: #3A3A3C; }
QMenu { background: #2C2C2E; border: 1px solid #3B3B3B; border-radius: 6px; padding: 2px 4px; }
QMenu::item { padding: 6px 20px 6px 12px; border-radius: 4px; }
QMenu::item:selected { background: #3A3A3C; }
QMenu::separator { height: 1px; background: #3B3B3B; margin: 2px 6px; }
QToolButton { border: none; background: transparent; }
)");
}
