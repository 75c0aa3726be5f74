// In the test programs an exception that escapes an event handler fails the test running it: the
// application object catches it to keep the program alive, which would otherwise leave only a log line.
#pragma once

#include <gtest/gtest.h>

#include "vexilo_application.h"

namespace vexilo {

inline void fail_tests_on_event_faults(VexiloApplication& application) {
  application.setEventFaultObserver([](const QString& what, const QString& where) {
    ADD_FAILURE() << "an event handler threw: " << what.toStdString() << " (" << where.toStdString() << ")";
  });
}

}  // namespace vexilo
