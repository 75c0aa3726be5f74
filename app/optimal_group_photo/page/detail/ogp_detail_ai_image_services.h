// The app's AI image services as one detail page uses them: the stored settings the repaint reads, the
// settings dialog that edits them, the providers on the app's clock, and the size-constraint dialog. The
// dialogs open over the page the context gives when they are asked for.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel_binding.h"

class AiImageApiSettingsStorage;
class AppClock;
class QWidget;

struct OgpDetailAiImageServices {
  // The process's settings; none: nothing is configured and the panel offers no settings dialog.
  AiImageApiSettingsStorage* storage = nullptr;
  std::shared_ptr<AppClock> clock;  // required: the providers' delays run on it
  // The widget the dialogs open over; none, or an answer of none: the home frame.
  std::function<QWidget*()> dialogContext;
  // The settings dialog's help link; none: the link does nothing.
  std::function<void(QWidget* context, QString docId)> openHelpDocument;
};

// Sets the controller's settings loader, provider context and size-constraint dialog.
APP_EXPORT void applyOgpDetailAiImageServices(OgpProjectDetailControllerDeps& deps,
                                              const OgpDetailAiImageServices& services);
// The repaint panel's settings dialog and the system's chooser of reference images.
APP_EXPORT OgpAiInpaintPanelServices ogpDetailAiInpaintPanelServices(const OgpDetailAiImageServices& services);
