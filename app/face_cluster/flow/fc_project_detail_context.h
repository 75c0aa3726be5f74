// What a project's detail controller and its flows work with; everything referenced must outlive the
// controller.
#pragma once

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "face_cluster/flow/fc_naming_types.h"
#include "service/native/face_cluster_service.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

class AiEngineErrorTracker;
class AppDatabase;
class AppTelemetry;
class FcExportBackend;
class ViewUtil;

struct APP_EXPORT FcProjectDetailContext {
  AppDatabase& database;
  FaceClusterService faceClusterService;
  // The model initialisation manager's ready flag (ModelInitManager::isReady): the basic models are loaded.
  std::function<bool()> enginesInitialized;
  // The page's info bars: its side of the flows (FcDetailFlowPage) shows their notices there.
  ViewUtil& view;
  EventBus& eventBus;
  std::shared_ptr<AppClock> clock;
  // Where clustering runs report; nothing is reported when null.
  AppTelemetry* telemetry = nullptr;
  AiEngineErrorTracker* engineErrors = nullptr;
  // The exports' engine calls and file manager; required by the exports.
  std::shared_ptr<FcExportBackend> exportBackend{};
  // Naming flows: the model packs they hold and the person-name extractor (required by naming from
  // text); without pack calls, naming by recognised text fails to load its models.
  FcNamingServices naming{};
  // Waits out a basic model load in flight (ModelInitManager::basicModelsLoaded), then tells whether the
  // basic models are loaded; without it, the ready flag answers at once.
  std::function<QCoro::Task<bool>()> enginesLoaded{};
};
