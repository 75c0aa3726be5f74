/*
 * Fills the detail controller's dependencies and the repaint panel with callbacks built from one
 * set of services. The callbacks hold copies of what they use, so the services object itself may
 * go afterwards, but the storage is held as a plain pointer and must outlive them.
 */
#include "optimal_group_photo/page/detail/ogp_detail_ai_image_services.h"

#include "page/component/common/ai_image_api_settings_dialog.h"
#include "page/component/common/ai_image_size_constraint_dialog.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "service/ai_image/ai_image_provider.h"
#include "utils/app_clock.h"
#include "utils/app_overlay_context.h"

namespace {

QWidget* contextOf(const OgpDetailAiImageServices& services) {
  // Asked again for each dialog, so the answer fits the moment it opens; the function is tested
  // first because calling an empty one would throw.
  QWidget* over = services.dialogContext ? services.dialogContext() : nullptr;
  return over != nullptr ? over : appOverlayContext();
}

}  // namespace

void applyOgpDetailAiImageServices(OgpProjectDetailControllerDeps& deps, const OgpDetailAiImageServices& services) {
  Q_ASSERT(services.clock);
  // Without a storage the loader already in deps is left as it was.
  if (AiImageApiSettingsStorage* storage = services.storage) {
    deps.loadAiImageApiSettings = [storage] { return storage->load(); };
  }
  deps.aiImageProviderContext = [clock = services.clock] {
    AiImageProviderContext context = AiImageProviderContext::standard();
    context.clock = clock;
    return context;
  };
  deps.showAiImageSizeConstraint = [services](const QString& text) {
    // Nothing waits for the dialog: the run that failed has ended.
    showAiImageSizeConstraintDialog(contextOf(services), text);
  };
}

OgpAiInpaintPanelServices ogpDetailAiInpaintPanelServices(const OgpDetailAiImageServices& services) {
  OgpAiInpaintPanelServices panel;
  panel.pickFiles = systemFilePickers().pickFiles;
  // The file chooser does not depend on the storage, so it is set before this return.
  if (services.storage == nullptr) return panel;
  panel.showApiSettings = [services](AiImageModelPreset preset) {
    AiImageApiSettingsDialogServices dialog;
    dialog.storage = services.storage;
    dialog.openHelpDocument = services.openHelpDocument;
    return showAiImageApiSettingsDialog(contextOf(services), preset, std::move(dialog));
  };
  return panel;
}
