// The last step of a quit, while every service is still alive: the closed pages' tasks get their time to end;
// then whatever still waits for the engine is told that no answer will come (its ports are cancelled, so the
// waiting code resumes with an error and ends), and the database work that follows from that runs to its
// end. No coroutine is left suspended when the services go.
#pragma once

#include <chrono>
#include <functional>

#include "app_export.h"

class BridgePortRegistry;
class DetachedTasks;

struct ShutdownSettleLimits {
  std::chrono::milliseconds tasks;      // for the closed pages' tasks, with the engine still answering
  std::chrono::milliseconds leftovers;  // for what follows once the engine's answers are given up
};

// `databaseIdle`: no database work is queued or running.
APP_EXPORT void settleAtShutdown(DetachedTasks& tasks, BridgePortRegistry& ports, const std::function<bool()>& databaseIdle,
                                 ShutdownSettleLimits limits);
