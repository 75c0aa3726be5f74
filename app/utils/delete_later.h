// A deleter that hands a QObject to the event loop for deletion, so that it is never deleted inside one
// of its own signals.
#pragma once

#include <QObject>

struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};
