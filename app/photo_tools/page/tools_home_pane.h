// The home frame's tools pane as the running app builds it: each card opens its tool's dialog over the
// window with the app's choosers, feedback, telemetry and engine.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/home/custom_app_nav_pane.h"

class AppClock;
class AppTelemetry;
class DetachedTasks;
class EngineApiClient;
class ServiceRegistry;

struct PtToolsHomePaneDeps {
  std::function<ServiceRegistry&()> registry;
  AppTelemetry* telemetry = nullptr;
  std::shared_ptr<AppClock> clock;
  // The engine's client, which exists once the start-up has loaded the engine.
  std::function<EngineApiClient&()> engine;
  // Keeps the dialogs' opening tasks until their dialogs have closed.
  DetachedTasks* tasks = nullptr;
  // The tools of other subsystems by key ("jigsaw", "image_split"); a key without one records its event only.
  std::function<std::function<QCoro::Task<>(QWidget* context)>(const QString& key)> otherTool;
};

APP_EXPORT HomePaneBuilder ptToolsHomePane(PtToolsHomePaneDeps deps);
