/*
 * Sets the main window up as a parentless, frameless top-level widget.
 */
#include "main_app_window.h"

MainAppWindow::MainAppWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("mainAppWindow"));
}
