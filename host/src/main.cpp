// Process entry of the desktop program: runs the application loop around the one main window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);

  QWidget mainWindow;
  mainWindow.resize(780, 480);
  mainWindow.show();
  return QApplication::exec();
}
