#include "vexilo_application.h"

#include <QDebug>

#include <exception>

#include "service/tracking/crash_hooks.h"

bool VexiloApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    qWarning().noquote() << "Exception in event handler:" << error.what();
    CrashHooks::reportEventException(error, receiver, event);
    return false;
  }
}
