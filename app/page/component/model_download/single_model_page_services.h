// What every single-model page is given: the engine, the model downloads, telemetry and clock, where its info
// bars go, its choosers, whether it is on top for drops, and who keeps its model's release after it goes.
#pragma once

#include <memory>

#include "page/component/common/desktop_image_drop_target.h"
#include "utils/app_clock.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class AppTelemetry;
class DetachedTasks;
class ModelDownloadService;
class SingleModelEngine;

struct SingleModelPageServices {
  SingleModelEngine& engine;  // the three outlive the page
  ModelDownloadService& downloads;
  AppTelemetry& telemetry;
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::shared_ptr<ViewUtil> view;                  // none: the bars over the page itself
  FilePickers pickers;                             // empty members: the system's choosers
  DesktopImageDropTarget::TopmostProbe isTopmost;  // none: on top while no dialog covers it
  DetachedTasks* endWork = nullptr;  // keeps the model's release after the page; none: it runs on its own
};
