// The text of the engine's error that ends a call, for tests of calls that must fail.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <utility>

#include "bridge_client/engine_exceptions.h"
#include "run_until_done.h"

namespace test_support {

// "(no error)" when the call succeeds.
template <class T>
QString engineErrorOf(QCoro::Task<T> task) {
  try {
    runUntilDone(std::move(task));
  } catch (const EngineCallException& e) {
    return e.message();
  }
  return QStringLiteral("(no error)");
}

}  // namespace test_support
