// What the best-group detail page is built from: the registry that holds its two controllers, the bus and
// clock, how the controllers are made, what the engine keeps for an open page, and the app services its
// dialogs and tools use. Tests hand doubles for each.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "optimal_group_photo/page/actions/ogp_detail_engine_hold.h"
#include "optimal_group_photo/preview/ogp_preview_rasters.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel_binding.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/window/window_chrome.h"
#include "utils/file_pickers.h"

class AppClock;
class AppKeyValueStore;
class DecodedImageCache;
class EventBus;
class OgpProjectDetailController;
class OgpUnclusterController;
class ServiceRegistry;
class ViewUtil;
class QWidget;
struct OgpProject;

// What the page lends the detail controller it registers: both outlive the controller.
struct OgpDetailControllerServices {
  ViewUtil& view;
  DecodedImageCache& images;
};

struct OgpProjectDetailPageDeps {
  ServiceRegistry* registry = nullptr;  // required; outlives the page
  EventBus* events = nullptr;           // required; the bus the controllers announce on
  std::shared_ptr<AppClock> clock;      // required: the page's waits run on it
  // Both required; called once each when the page opens.
  std::function<std::unique_ptr<OgpProjectDetailController>(const OgpProject&, OgpDetailControllerServices)>
      makeDetailController;
  std::function<std::unique_ptr<OgpUnclusterController>(const OgpProject&, QWidget* page)> makeUnclusterController;
  // Given back exactly once when the page goes.
  OgpDetailEngineCalls engineHold;
  // Loads a model pack and takes one reference to it; none: nothing is loaded (and nothing is released).
  std::function<QCoro::Task<>(QString packName)> ensurePack;
  // Whether a loaded pack runs on generated stand-ins of its models; none: never.
  std::function<QCoro::Task<bool>(QString packName)> packRunsOnStandIns;
  WindowChrome chrome;  // the drag strip moves the window; popRoute closes the page
  std::shared_ptr<ViewUtil> view;  // none: bars in the page's own overlay
  std::shared_ptr<DecodedImageCache> images;  // the strip's thumbnails; none: a cache of the page's own
  OgpPackedFileLoader previewLoader;  // none: the engine's
  std::function<bool()> aiInpaintOffered;  // none: the process's remote configuration
  DesktopImageDropTarget::TopmostProbe isTopmost;  // none: drops always taken
  AppKeyValueStore* settings = nullptr;  // the face flyout's switches; none: not stored
  FilePickers::PickFolderAt pickExportFolder;  // none: the system's folder chooser
  OgpAiInpaintPanelServices aiInpaint;
  std::function<void(const QString& path)> revealFile;  // none: the system's file manager
  // What the controllers refer to (engine clients, gates), kept until both controllers are gone.
  std::shared_ptr<void> keepAlive;
};
