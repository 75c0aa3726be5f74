// The close request a window manager sends when the user presses Alt+F4 or its title bar's close button:
// WM_DELETE_WINDOW to the top-level window, through the X server. The tests' desktop session has no window
// manager of its own, so the run plays that part.
#pragma once

#include <QString>

#include <expected>

class QWidget;

std::expected<void, QString> requestCloseAsWindowManager(QWidget& window);
