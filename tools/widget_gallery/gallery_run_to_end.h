// Runs the event loop until a task of a gallery scene's set-up has ended; a failure is printed.
#pragma once

#include <qcoro/qcorotask.h>
#include <QEventLoop>

#include <cstdio>
#include <exception>

inline void galleryRunToEnd(QCoro::Task<> task) {
  QEventLoop loop;
  bool done = false;
  auto watch = [&]() -> QCoro::Task<> {
    try {
      co_await task;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "gallery set-up failed: %s\n", error.what());
    }
    done = true;
    loop.quit();
  };
  auto watching = watch();
  if (!done) loop.exec();
}
