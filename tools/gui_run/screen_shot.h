// A window as the screen shows it, the popups and flyouts over it included (a widget's own grab leaves out
// the top-level windows laid over it). Needs a window system that keeps the screen's pixels, as Xvfb does.
#pragma once

#include <QImage>
#include <QRect>

class QWidget;

// The window's frame area of the screen; the window's own grab when it has no screen.
QImage screenShotOf(QWidget& window);

// TARGET's rectangle in the pixels of WINDOW's shot.
QRect frameInShot(const QWidget& window, const QWidget& target);
