// The start-up load of the basic models as a tool waits for it, held by the test: a load is in flight while
// the gate is closed; opening it ends the load, with the models there or not as the test's ready flag then says.
#pragma once

#include <qcoro/qcorotask.h>

#include "support/answer_gate.h"

namespace test_support {

// What a tool's wait for the basic models answers: once `inFlight` lets it pass, the flag `loaded` points at.
inline QCoro::Task<bool> heldBasicLoadOutcome(AnswerGate* inFlight, const bool* loaded) {
  co_await inFlight->pass();
  co_return *loaded;
}

}  // namespace test_support
