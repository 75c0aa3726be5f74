// The last steps of a quit, while every service is still alive. First the work in flight is let end with
// its owners still there (an import the quit cancelled ends its stream); then the pages close, and the
// tasks they leave get their time; then whatever still waits for the engine is told that no answer will
// come (its ports are cancelled, so the waiting code resumes with an error and ends), and the database
// work that follows from that runs to its end. No coroutine is left suspended when the services go.
#pragma once

#include <chrono>
#include <functional>

#include "app_export.h"

class BridgePortRegistry;
class DetachedTasks;

struct ShutdownSettleLimits {
  std::chrono::milliseconds running;    // for the work in flight, before the pages close
  std::chrono::milliseconds tasks;      // for the closed pages' tasks, with the engine still answering
  std::chrono::milliseconds leftovers;  // for what follows once the engine's answers are given up
};

struct ShutdownSettleSteps {
  DetachedTasks* tasks = nullptr;
  BridgePortRegistry* ports = nullptr;
  std::function<bool()> databaseIdle;  // no database work is queued or running
  std::function<bool()> servicesIdle;  // no app-wide service has a job of its own in flight; none: none has
  std::function<void()> closePages;
};

APP_EXPORT void settleAtShutdown(const ShutdownSettleSteps& steps, ShutdownSettleLimits limits);
