/*
 * Joins the pick pane's callbacks to the pick page and the pane's dialogs. A project opened from
 * the pane or through the handoff ends in openPage, which needs an installed shell and takes the
 * shared services from pickPages. Those services and the pages' feedback are built once and owned
 * here, because the pages work on references to them. The settings, preset and template dialogs
 * instead get a new OverlayViewUtil over their own parent at each opening.
 */
#include "main/pick_photo_wiring.h"

#include <QDir>

#include "bridge_client/engine_lib.h"
#include "controller/main_controller.h"
#include "data/app_database.h"
#include "main/app_tool_context.h"
#include "main/pp_pick_app_services.h"
#include "main/pp_pick_page_route.h"
#include "main/pp_pick_project_handoff.h"
#include "main/pp_remote_pick_route.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/window/main_window_control.h"
#include "pick_photo/page/pane/pp_home_pane.h"
#include "pick_photo/page/presets/pp_pick_preset_manager_dialog.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/templates/pp_upsell_template_dialog.h"
#include "pick_photo/service/pick_server_bridge.h"
#include "pick_photo/service/pick_server_service.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "routes/app_shell.h"
#include "server/server.h"
#include "service/tracking/tracking_service.h"
#include "utils/event_bus.h"

namespace {

// The portrait retouch presets as the pick project's create dialog offers them.
QCoro::Task<std::vector<PpRetouchPresetChoice>> retouchPresetChoices(AppDatabase& database,
                                                                   std::shared_ptr<AppClock> clock) {
  // A local of the coroutine, so the repository stays in its frame while the listing is awaited.
  PrPresetRepository presets(database, std::move(clock));
  auto listing = presets.getAllPresets();
  const std::vector<PrPreset> all = co_await listing;
  std::vector<PpRetouchPresetChoice> choices;
  for (const PrPreset& preset : all) choices.push_back({.id = preset.id, .name = preset.name});
  co_return choices;
}

// The photos a new pick project takes in (when it was made from some photos of a folder), as its controller
// compares them.
std::optional<QSet<QString>> pickOnlyPaths(const std::optional<QStringList>& paths) {
  // No list and an empty list stay distinct: the first gives no filter at all, the second an empty
  // set.
  if (!paths) return std::nullopt;
  QSet<QString> normalized;
  // Cleaning makes different spellings of one path equal: "/p/./a.jpg" and "/p//a.jpg" both become
  // "/p/a.jpg" and leave a single entry in the set. It works on the text alone and does not follow
  // symbolic links.
  for (const QString& path : *paths) normalized.insert(QDir::cleanPath(path));
  return normalized;
}

}  // namespace

// The handoff keeps a callback on `this`, which stays valid because the wiring can be neither
// copied nor moved. Its constructor only stores the callback, so openPage cannot run before the
// members are ready.
PickPhotoWiring::PickPhotoWiring(const AppToolContext& context)
    : _context(context),
      _handoff(std::make_unique<PpPickProjectHandoff>(PpPickProjectHandoffDeps{
          .registry = context.registryLookup(),
          .database = context.database,
          .events = bus(),
          .detachedTasks = context.detachedTasks,
          .openPage = [this](const PpProject& project) { openPage(project, std::nullopt); },
          .clock = context.clock,
      })) {}

// `_handoff` is declared last and so destroyed first; its destructor stops pending openings from
// calling openPage while the other members go. The definition stands here because the held types
// are incomplete in the header.
PickPhotoWiring::~PickPhotoWiring() = default;

// Made on first use: they hold the engine client, which exists once the start-up has loaded the engine.
PpPickAppServices& PickPhotoWiring::pickPages() {
  if (!_pickPages) {
    _pickPages = std::make_unique<PpPickAppServices>(PpPickAppServicesDeps{
        .database = _context.database,
        .engine = engineClient(),
        .models = _context.models,
        .pickService = _context.pickService,
        .server = _context.server,
        .detachedTasks = _context.detachedTasks,
        .clock = _context.clock,
    });
  }
  // The object stays at one address until the wiring is destroyed, so references handed to pages
  // and controllers remain valid that long.
  return *_pickPages;
}

// Asking for the cache builds all the shared services if no page has done so yet; a caller must
// therefore wait for the engine just as openPage does.
DecodedImageCache& PickPhotoWiring::imageCache() { return pickPages().imageCache(); }

void PickPhotoWiring::openPage(const PpProject& project, std::optional<QSet<QString>> pickOnlyNormalizedPaths) {
  AppShell* shell = _context.shell();
  // Leaves before anything is created, so a call that comes too early does not touch the engine
  // client.
  if (shell == nullptr) return;
  // One feedback object serves all pick pages. It has no parent widget, unlike those of the
  // dialogs, which belong to the widget they open over.
  if (!_feedback) _feedback = std::make_unique<OverlayViewUtil>(nullptr, _context.clock);
  const AppToolContext& context = _context;
  ::openPickPhotoPage(
      PpPickPageAppServices{
          .router = context.routerLookup(),
          .registry = shell->registry(),
          .pick = pickPages(),
          .events = bus(),
          .viewUtil = *_feedback,
          .telemetry = TrackingService::instance(),
          .clock = context.clock,
          .server = context.server,
          .chrome = context.chrome(),
          .database = &context.database,
          .pickService = &context.pickService,
          .cloud = [&context] { return context.cloud(); },
      },
      project, std::move(pickOnlyNormalizedPaths));
}

HomePaneBuilder PickPhotoWiring::pane() {
  // A lambda's `&context` binds to the AppToolContext itself and not to this local name, so the
  // hooks may run after pane() has returned. The context must still outlive them.
  const AppToolContext& context = _context;
  PpProjectPaneHooks hooks;
  hooks.openProject = [this](const PpProject& project, const std::optional<QStringList>& onlyPaths) {
    // Paths come from the pane as they were given and are normalized here, since openPage expects
    // them normalized.
    openPage(project, pickOnlyPaths(onlyPaths));
  };
  hooks.openSettings = [&context](QWidget* dialogParent, std::int64_t projectId) {
    PpSettingDialog::open(dialogParent,
                          PpSettingDialogDeps{
                              .database = context.database,
                              .events = &bus(),
                              .afterProjectStructureChange =
                                  [&context](std::int64_t id) {
                                    // The bridge is a temporary made for this one notice, so it
                                    // uses the server as it is when the structure changes, not as
                                    // it was when the dialog opened.
                                    PickServerBridge(context.pickService, context.server).afterProjectStructureChange(id);
                                  },
                              .view = std::make_shared<OverlayViewUtil>(dialogParent, context.clock),
                              .ask = {},
                              .pickPng = {},
                              .openPickPage =
                                  [&context](std::int64_t id) { return openPickPhotoControllerOf(context.registry(), id); },
                          },
                          projectId, [] {});
  };
  hooks.openRemotePick = [&context](QWidget* dialogParent) {
    openRemotePickDialog(dialogParent, context.server, TrackingService::instance(), context.clock);
  };
  hooks.openPresetManager = [&context](QWidget* dialogParent) {
    PpPickPresetManagerDialog::open(dialogParent, PpPickPresetManagerDeps{
                                                      .database = context.database,
                                                      .view = std::make_shared<OverlayViewUtil>(dialogParent, context.clock),
                                                      .pickPng = {},
                                                  });
  };
  hooks.openTemplateManager = [&context](QWidget* dialogParent) {
    openPpUpsellTemplateManager(dialogParent, context.database, std::make_shared<OverlayViewUtil>(dialogParent, context.clock));
  };
  // The presets are read from the database at each request, so presets edited after the pane was
  // built are seen. The hooks are moved in last, once all five are set.
  return ppHomePane({
      .services = context.paneServices(),
      .server = context.server,
      .retouchPresets = [&context] { return retouchPresetChoices(context.database, context.clock); },
      .hooks = std::move(hooks),
  });
}
