/*
 * Gives the main window one of two fixed frames by asking the host for the size and then locking
 * it through the window control. The matching check reads the window's actual size, not the one
 * last requested.
 */
#include "page/component/window/desktop_window.h"

#include <QVariantMap>

#include <cmath>

#include "page/component/window/main_window_control.h"
#include "utils/method_channel.h"

QCoro::Task<> DesktopWindow::applySplash() { return apply(desktop_frames::kSplash, true); }

QCoro::Task<> DesktopWindow::applyLogin() { return apply(desktop_frames::kLogin, false); }

bool DesktopWindow::sizeMatches(QSizeF size, QSizeF frame) {
  if (!size.isValid() || std::isnan(size.width()) || std::isnan(size.height())) return false;
  return std::abs(size.width() - frame.width()) < 1 && std::abs(size.height() - frame.height()) < 1;
}

bool DesktopWindow::matches(QSizeF frame) const { return sizeMatches(_window.size(), frame); }

QCoro::Task<> DesktopWindow::apply(QSizeF size, bool movable) {
  // Lifts the fixed size a previous frame left behind, which would otherwise hold the window at
  // its old size.
  _window.setResizable(true);
  const QVariantMap frame{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
  _channels.invoke(QString::fromLatin1(host_channels::kWindowLayout), QString::fromLatin1(host_channels::kSetFrameCentered),
                   frame);
  _window.setMinimumSize(size.toSize());
  // Freezes the window at the size it has at this moment, so it must come after the host's resize.
  _window.setResizable(false);
  _window.setMaximizable(false);
  _window.setMovable(movable);
  co_return;
}
