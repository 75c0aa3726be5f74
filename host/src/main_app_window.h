// The one main window: frameless and hidden until the app layer shows it once its first view is ready.
#pragma once

#include <QWidget>

class MainAppWindow final : public QWidget {
 public:
  MainAppWindow();
};
