// Drives the event loop until a condition holds, for tests that wait on work without a task to await.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

#include "run_until_done.h"

namespace test_support {

// True once `done` holds; false when the safety timeout passed first.
inline bool pumpUntil(const std::function<bool()>& done) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QTimer safety;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
  safety.setSingleShot(true);
  poll.start(0);
  safety.start(kSafetyTimeout);
  loop.exec();
  return done();
}

}  // namespace test_support
