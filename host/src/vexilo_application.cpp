/*
 * Wraps Qt's event delivery and handles exceptions derived from std::exception. The fault is
 * logged, reported and shown to the user before the optional observer runs, and both log and
 * observer receive the same texts.
 */
#include "vexilo_application.h"

#include <QDebug>

#include <exception>

#include "event_fault_notice.h"
#include "service/tracking/crash_hooks.h"

bool VexiloApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    const QString what = QString::fromUtf8(error.what());
    const QString where = describeHandledEvent(receiver, event);
    qWarning().noquote() << "Exception in event handler:" << what << "in" << where;
    CrashHooks::reportEventException(error, receiver, event);
    showEventFaultNotice(receiver);
    if (_faultObserver) _faultObserver(what, where);
    return false;
  }
}
