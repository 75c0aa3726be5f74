// Process entry of the desktop program: the application loop around the one main window, its method
// channels, and the app layer (libApp.so) that fills the window.
#include <QApplication>
#include <QElapsedTimer>

#include "app_menu_channel.h"
#include "main/app_launcher.h"
#include "main_app_window.h"
#include "page/component/common/app_language.h"
#include "page/component/common/app_theme.h"
#include "utils/method_channel.h"
#include "vexilo_application.h"
#include "window_layout_channel.h"

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  // Before anything asks for the user's folders.
  QCoreApplication::setApplicationName(QString::fromLatin1(kVexiloApplicationName));
  VexiloApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);
  applyAppTheme(application);
  applyAppLanguage(application);

  MainAppWindow window;
  MethodChannels channels;
  channels.setHandler(QString::fromLatin1(host_channels::kWindowLayout), windowLayoutHandler(&window));
  channels.setHandler(QString::fromLatin1(host_channels::kAppMenu), appMenuHandler());

  AppLauncher launcher(AppHostContext{&window, &channels, QApplication::arguments(), sinceStart});
  if (const auto exitStatus = launcher.prepare()) return *exitStatus;
  launcher.start();
  return QApplication::exec();
}
