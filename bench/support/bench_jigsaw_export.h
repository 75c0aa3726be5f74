// What the jigsaw export benchmarks share: a telemetry that records nothing (bench_silent_telemetry.h), and one
// timed export through the controller with the event loop running until it ends.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <qcoro/qcorotask.h>

#include <chrono>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "support/bench_silent_telemetry.h"

namespace bench {

// Seconds one export of the controller's current jigsaw takes.
inline double jigsawExportSeconds(JigsawToolController& controller) {
  const auto start = std::chrono::steady_clock::now();
  bool done = false;
  auto run = [&]() -> QCoro::Task<> {
    co_await controller.exportJigsaw();
    done = true;
  };
  auto task = run();
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
