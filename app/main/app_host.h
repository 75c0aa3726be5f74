// What the host executable hands the app layer: its one main window, its method channels and the
// process arguments. The app drives the window only through these.
#pragma once

#include <QElapsedTimer>
#include <QStringList>

class MethodChannels;
class QWidget;

struct AppHostContext {
  QWidget* window = nullptr;
  const MethodChannels* channels = nullptr;
  QStringList arguments;  // the program first, as QCoreApplication gives them
  QElapsedTimer sinceStart;  // started when the process began
};
